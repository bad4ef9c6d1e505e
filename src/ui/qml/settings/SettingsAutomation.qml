import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// A shell script or a command at the start and at the end of a break, with a test run.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config

    width: parent ? parent.width : 0
    spacing: 16

    component AutomationCard: Card {
        id: card
        property string modeField
        property string scriptField
        property string testKey
        readonly property string mode: section.c[modeField]
        readonly property string script: section.c[scriptField]
        objectName: "automation_" + testKey

        LabeledPicker {
            title: "触发方式"
            SegmentedPicker {
                objectName: "mode"
                minimumWidth: 196
                // Both cards have this row: the card's title tells them apart.
                accessibleName: Ui.t(card.title) + " · " + Ui.t("触发方式")
                options: section.settings.options.automationKind
                value: card.mode
                onPicked: (value) => section.settings.set(card.modeField, value)
            }
        }
        RowDivider { visible: card.mode !== "off" }
        Rectangle {
            objectName: "editor"
            visible: card.mode !== "off"
            width: parent.width
            height: card.mode === "appleScript" ? 76 : 28
            radius: 5
            color: Ui.controlBackground
            border.width: 1
            border.color: Ui.alpha(Ui.primary, editor.activeFocus ? 0.3 : 0.14)
            Flickable {
                id: flick
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                contentHeight: editor.implicitHeight
                TextArea.flickable: TextArea {
                    id: editor
                    objectName: "script"
                    text: card.script
                    Accessible.name: Ui.t(card.title)
                    Accessible.description: placeholder.text
                    font.pixelSize: 12
                    font.family: "monospace"
                    color: Ui.primary
                    leftPadding: 5
                    topPadding: 6
                    rightPadding: 5
                    bottomPadding: 4
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    background: null
                    onTextChanged: if (text !== card.script) section.settings.set(card.scriptField, text)
                }
            }
            Text {
                id: placeholder
                objectName: "placeholder"
                x: 6
                y: 7
                visible: card.script.length === 0
                text: Ui.t(card.mode === "appleScript" ? "Shell 脚本，例如：playerctl play"
                                                       : "命令名称（在 PATH 中查找）")
                font.pixelSize: 12
                color: Ui.tertiary
            }
        }
        Item {
            visible: card.mode !== "off"
            width: parent.width
            height: 20
            Text {
                objectName: "testResult"
                anchors.verticalCenter: parent.verticalCenter
                visible: section.settings.automationTestKey === card.testKey
                text: section.settings.automationTestSucceeded ? Ui.t("测试运行成功")
                                                                : Ui.t("测试运行失败，请检查内容或授权")
                font.pixelSize: 11
                color: section.settings.automationTestSucceeded ? Ui.green : Ui.red
            }
            PlainButton {
                objectName: "testButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: Ui.t("测试运行")
                symbol: "play.circle"
                enabled: section.settings.canTestAutomation(card.script)
                onActivated: section.settings.testAutomation(card.testKey)
            }
        }
    }

    AutomationCard {
        title: "休息开始时"
        modeField: "breakStartAutomation"
        scriptField: "breakStartScript"
        testKey: "start"
    }
    AutomationCard {
        title: "休息结束时"
        modeField: "breakEndAutomation"
        scriptField: "breakEndScript"
        testKey: "end"
    }
    Card {
        title: "说明"
        Text {
            width: parent.width
            text: Ui.phrases(Ui.t("Shell 脚本会在休息开始的瞬间运行，适合播放音乐、调整灯光；命令可以调用你自己的脚本。脚本只在本机运行，不会上传。"))
            font.pixelSize: 12
            color: Ui.secondary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: Ui.phrases(Ui.t("脚本以你的用户身份运行，输出不会被记录。"))
            font.pixelSize: 12
            color: Ui.secondary
            wrapMode: Text.Wrap
        }
    }
}
