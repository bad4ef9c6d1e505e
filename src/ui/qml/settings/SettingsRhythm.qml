import QtQuick
import Davezor.Ui

// Choosing, tuning, saving and removing rhythms; long breaks.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "选择节奏"
        Note { key: "点一套节奏会立刻按它的时长重开当前这一轮专注，长休息的轮转计数也会归零。" }
        Column {
            width: parent.width
            spacing: 2
            Repeater {
                model: section.v.rhythms
                Rectangle {
                    id: rhythmRow
                    required property var modelData
                    objectName: "rhythm_" + modelData.id
                    signal activated()
                    onActivated: if (!modelData.active) section.settings.chooseRhythm(modelData.id)
                    width: parent.width
                    height: Math.max(rhythmText.implicitHeight, 20) + 12
                    radius: 8
                    color: modelData.active ? Ui.alpha(Ui.accent, 0.1) : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.name
                    Accessible.description: modelData.subtitle
                    Accessible.checkable: true
                    Accessible.checked: modelData.active
                    Accessible.onPressAction: activated()
                    Accessible.onToggleAction: activated()
                    Keys.onSpacePressed: activated()
                    Keys.onReturnPressed: activated()
                    Keys.onEnterPressed: activated()
                    TapHandler { onTapped: rhythmRow.activated() }
                    FocusRing { cornerRadius: 8; gap: 1 }
                    Text {
                        id: rhythmSymbol
                        x: 8
                        width: 18
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.ignored: true
                        text: Ui.glyph(rhythmRow.modelData.symbol)
                        font.family: Ui.iconFamily
                        font.pixelSize: 15
                        color: rhythmRow.modelData.active ? Ui.accent : Ui.secondary
                    }
                    Column {
                        id: rhythmText
                        anchors.left: rhythmSymbol.right
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 100
                        spacing: 1
                        Text {
                            text: rhythmRow.modelData.name
                            font.pixelSize: 13
                            font.weight: rhythmRow.modelData.active ? Font.DemiBold : Font.Normal
                            color: Ui.primary
                            elide: Text.ElideRight
                            width: parent.width
                        }
                        Text {
                            text: rhythmRow.modelData.subtitle
                            font.pixelSize: 11
                            color: Ui.secondary
                            elide: Text.ElideRight
                            width: parent.width
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        PlainButton {
                            objectName: "removeRhythm"
                            visible: rhythmRow.modelData.removable
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "trash"
                            symbolSize: 11
                            tint: Ui.secondary
                            help: Ui.t("删除")
                            Accessible.description: rhythmRow.modelData.name
                            onActivated: section.settings.removeRhythm(rhythmRow.modelData.id)
                        }
                        Text {
                            visible: rhythmRow.modelData.active
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: Ui.glyph("checkmark.circle.fill")
                            font.family: Ui.iconFamily
                            font.pixelSize: 15
                            color: Ui.accent
                        }
                    }
                }
            }
        }
    }

    Card {
        title: "微调时长"
        DurationRow {
            objectName: "focusSeconds"
            editor: section.settings
            title: "专注时长"
            subtitle: "调整后会自动切到「自定义」，从下一轮专注开始生效"
            seconds: section.c.focusSeconds
            lower: 10; upper: 7200; step: 10
            onCommit: (s) => section.settings.setFocusSeconds(s)
        }
        RowDivider {}
        DurationRow {
            objectName: "breakSeconds"
            editor: section.settings
            title: "短休息时长"
            subtitle: "20 秒适合 20-20-20 护眼法"
            seconds: section.c.breakSeconds
            lower: 5; upper: 1800; step: 5
            onCommit: (s) => section.settings.setBreakSeconds(s)
        }
        RowDivider {}
        Item {
            width: parent.width
            height: 24
            Text {
                objectName: "timingSummary"
                anchors.verticalCenter: parent.verticalCenter
                text: section.v.timingSummary
                font.pixelSize: 11
                color: Ui.secondary
            }
            SmallButton {
                objectName: "saveRhythm"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: Ui.t("另存为新节奏…")
                onActivated: section.settings.saveCurrentAsRhythm()
            }
        }
    }

    Card {
        title: "长休息"
        ToggleRow {
            objectName: "longBreakEnabled"
            title: "启用长休息"
            subtitle: "每完成若干次短休息后，安排一次更长的休息"
            checked: section.c.longBreakEnabled
            onToggled: (on) => section.settings.set("longBreakEnabled", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "longBreakSeconds"
            editor: section.settings
            title: "长休息时长"
            seconds: section.c.longBreakSeconds
            lower: 60; upper: 3600; step: 30
            onCommit: (s) => section.settings.set("longBreakSeconds", s)
        }
        RowDivider {}
        CountRow {
            objectName: "longBreaksEvery"
            title: "每几次短休息后"
            value: section.c.longBreaksEvery
            lower: 2; upper: 10
            onCommit: (n) => section.settings.set("longBreaksEvery", n)
        }
        Text {
            objectName: "shortBreaksSinceLong"
            text: Ui.tf("已经完成 %@ 次短休息", [String(section.settings.shortBreaksSinceLong)])
            font.pixelSize: 11
            color: Ui.secondary
        }
    }
}
