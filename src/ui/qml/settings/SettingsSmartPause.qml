import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// When reminding would be wrong: working hours, absence, calls, video, recording, full
// screen, chosen applications, and the quiet time afterwards.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    component WorkTimeRow: LabeledPicker {
        id: timeRow
        property string field
        readonly property int minute: section.c[field]
        readonly property var hours: Array.from({ length: 24 }, (_, i) => ({ value: i, title: String(i).padStart(2, "0") }))
        readonly property var minutes: Array.from({ length: 60 }, (_, i) => ({ value: i, title: String(i).padStart(2, "0") }))
        Row {
            spacing: 3
            MenuPicker {
                objectName: timeRow.field + "Hour"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                accessibleName: Ui.t(timeRow.title) + " (" + Ui.t("时") + ")"
                options: timeRow.hours
                value: Math.floor(timeRow.minute / 60)
                onPicked: (value) => section.settings.setWorkHour(timeRow.field, value)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                font.pixelSize: 13
                color: Ui.primary
            }
            MenuPicker {
                objectName: timeRow.field + "Minute"
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                accessibleName: Ui.t(timeRow.title) + " (" + Ui.t("分") + ")"
                options: timeRow.minutes
                value: timeRow.minute % 60
                onPicked: (value) => section.settings.setWorkMinute(timeRow.field, value)
            }
        }
    }

    Card {
        title: "工作时间"
        ToggleRow {
            objectName: "workHoursEnabled"
            title: "只在工作时段提醒"
            subtitle: "其他时间自动暂停，回来后接着计时"
            checked: section.c.workHoursEnabled
            onToggled: (on) => section.settings.set("workHoursEnabled", on)
        }
        RowDivider {}
        LabeledPicker {
            title: "工作日"
            subtitle: "选中的日子才会提醒"
            Row {
                spacing: 4
                Repeater {
                    model: section.settings.fixed.weekdays
                    Rectangle {
                        id: day
                        required property var modelData
                        readonly property bool on: section.c.workDays.indexOf(modelData.day) >= 0
                        objectName: "weekday_" + modelData.day
                        signal activated()
                        onActivated: section.settings.toggleWorkDay(modelData.day)
                        width: 22
                        height: 22
                        radius: 11
                        color: on ? Ui.accent : Ui.alpha(Ui.primary, 0.08)
                        activeFocusOnTab: true
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: modelData.title
                        Accessible.description: Ui.t("工作日")
                        Accessible.checkable: true
                        Accessible.checked: on
                        Accessible.onPressAction: activated()
                        Accessible.onToggleAction: activated()
                        Keys.onSpacePressed: activated()
                        Keys.onReturnPressed: activated()
                        Keys.onEnterPressed: activated()
                        Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        FocusRing { cornerRadius: 11 }
                        Text {
                            Accessible.ignored: true
                            anchors.centerIn: parent
                            text: day.modelData.title
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: day.on ? "white" : Ui.secondary
                        }
                        TapHandler { onTapped: day.activated() }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
        RowDivider {}
        WorkTimeRow { title: "开始时间"; field: "workStartMinute" }
        RowDivider {}
        WorkTimeRow { title: "结束时间"; field: "workEndMinute" }
        Note {
            objectName: "midnightNote"
            visible: section.v.crossesMidnight
            key: "结束时间不晚于开始时间时，视为跨过午夜"
        }
    }

    Card {
        title: "空闲"
        ToggleRow {
            objectName: "pauseWhenIdle"
            title: "长时间无操作时自动暂停"
            subtitle: "你离开电脑时，不白白消耗休息次数"
            checked: section.c.pauseWhenIdle
            onToggled: (on) => section.settings.set("pauseWhenIdle", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "idleThresholdSeconds"
            editor: section.settings
            title: "判定为空闲的时长"
            seconds: section.c.idleThresholdSeconds
            lower: 30; upper: 1800; step: 30
            onCommit: (s) => section.settings.set("idleThresholdSeconds", s)
        }
        RowDivider {}
        ToggleRow {
            objectName: "naturalBreakEnabled"
            title: "离开的时间算作休息"
            subtitle: "无操作、锁屏或睡眠后回来时，离开得够一次休息那么久，就记一次完整休息并重新开始专注"
            checked: section.c.naturalBreakEnabled
            onToggled: (on) => section.settings.set("naturalBreakEnabled", on)
        }
    }

    Card {
        title: "会议与通话"
        ToggleRow {
            objectName: "pauseForMeetings"
            title: "会议 / 通话时暂停"
            subtitle: "通过麦克风占用情况判断，因此浏览器里的 Google Meet、腾讯会议网页版也能识别"
            checked: section.c.pauseForMeetings
            onToggled: (on) => section.settings.set("pauseForMeetings", on)
        }
    }

    Card {
        title: "视频播放"
        ToggleRow {
            objectName: "pauseForVideo"
            title: "播放视频时暂停"
            subtitle: "识别 VLC、mpv、Totem、Celluloid、Haruna 等本地播放器"
            checked: section.c.pauseForVideo
            onToggled: (on) => section.settings.set("pauseForVideo", on)
        }
        RowDivider {}
        LabeledPicker {
            title: "检测范围"
            subtitle: section.v.videoPauseModeDescription
            SegmentedPicker {
                objectName: "videoPauseMode"
                minimumWidth: 180
                options: section.settings.options.videoPauseMode
                value: section.c.videoPauseMode
                onPicked: (value) => section.settings.set("videoPauseMode", value)
            }
        }
    }

    Card {
        title: "屏幕录制与共享"
        ToggleRow {
            objectName: "pauseForScreenRecording"
            title: "录屏 / 共享时暂停"
            subtitle: "识别 OBS、Kooha、Peek、SimpleScreenRecorder 等应用是否在运行"
            checked: section.c.pauseForScreenRecording
            onToggled: (on) => section.settings.set("pauseForScreenRecording", on)
        }
    }

    Card {
        title: "全屏"
        ToggleRow {
            objectName: "pauseOnFullscreen"
            title: "全屏时暂停"
            subtitle: "演示、游戏、全屏阅读时保持安静"
            checked: section.c.pauseOnFullscreen
            onToggled: (on) => section.settings.set("pauseOnFullscreen", on)
        }
        // What this desktop keeps from the program (GNOME on Wayland shows no windows).
        Note {
            objectName: "desktopLimitsNote"
            visible: section.v.desktopLimits !== ""
            key: section.v.desktopLimits
        }
    }

    Card {
        title: "勿扰模式"
        LabeledPicker {
            title: "桌面开启勿扰时"
            subtitle: section.v.doNotDisturbModeDescription
            MenuPicker {
                objectName: "doNotDisturbMode"
                width: Math.min(Math.max(150, implicitWidth), 260)
                options: section.settings.options.doNotDisturbMode
                value: section.c.doNotDisturbMode
                onPicked: (value) => section.settings.set("doNotDisturbMode", value)
            }
        }
        Note {
            key: "跟随 GNOME、KDE Plasma 和 Xfce 的勿扰开关；其他桌面上这一项不起作用。"
        }
    }

    Card {
        title: "指定应用"
        ToggleRow {
            objectName: "pauseForAppsEnabled"
            title: "这些应用触发暂停"
            checked: section.c.pauseForAppsEnabled
            onToggled: (on) => section.settings.set("pauseForAppsEnabled", on)
        }
        RowDivider {}
        Text {
            objectName: "noPauseApps"
            visible: section.c.pauseApps.length === 0
            text: Ui.t("还没有添加任何应用")
            font.pixelSize: 12
            color: Ui.secondary
        }
        Column {
            visible: section.c.pauseApps.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: section.c.pauseApps
                Item {
                    id: appRow
                    required property var modelData
                    objectName: "pauseApp"
                    width: parent.width
                    height: Math.max(appText.implicitHeight, 24)
                    Text {
                        id: appSymbol
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                        text: Ui.glyph("app")
                        font.family: Ui.iconFamily
                        font.pixelSize: 13
                        color: Ui.secondary
                    }
                    Column {
                        id: appText
                        anchors.left: appSymbol.right
                        anchors.leftMargin: 8
                        anchors.right: mode.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            width: parent.width
                            text: appRow.modelData.name
                            font.pixelSize: 12
                            color: Ui.primary
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: appRow.modelData.id
                            font.pixelSize: 10
                            font.family: "monospace"
                            color: Ui.secondary
                            elide: Text.ElideMiddle
                        }
                    }
                    MenuPicker {
                        id: mode
                        objectName: "pauseAppMode"
                        anchors.right: remove.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(Math.max(122, implicitWidth), 260)
                        accessibleName: appRow.modelData.name || ""
                        options: section.settings.options.deepFocusMode
                        value: appRow.modelData.mode
                        onPicked: (value) => section.settings.setPauseAppMode(appRow.modelData.id, value)
                    }
                    PlainButton {
                        id: remove
                        objectName: "removePauseApp"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "minus.circle"
                        tint: Ui.secondary
                        help: Ui.t("移除")
                        Accessible.description: appRow.modelData.name || ""
                        onActivated: section.settings.removePauseApp(appRow.modelData.id)
                    }
                }
            }
        }
        PlainButton {
            id: addApp
            objectName: "addPauseApp"
            title: Ui.t("添加应用…")
            symbol: "plus.circle"
            onActivated: {
                section.settings.refreshRunningApps()
                appMenu.x = 0
                appMenu.y = addApp.height + 2
                if (section.settings.runningApps.length > 0) appMenu.open()
            }
            Popup {
                id: appMenu
                objectName: "addPauseAppMenu"
                padding: 4
                focus: true
                // The list is walked with Tab or Up/Down from its first entry.
                onOpened: {
                    const first = runningApps.itemAt(0)
                    if (first) first.forceActiveFocus(Qt.TabFocusReason)
                }
                width: 240
                height: Math.min(menuColumn.implicitHeight + 8, 300)
                background: Rectangle {
                    radius: 6
                    color: Ui.controlBackground
                    border.width: 1
                    border.color: Ui.alpha(Ui.primary, 0.12)
                }
                contentItem: Flickable {
                    clip: true
                    contentHeight: menuColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: menuColumn
                        width: parent.width
                        Repeater {
                            id: runningApps
                            model: section.settings.runningApps
                            Rectangle {
                                id: entry
                                required property var modelData
                                required property int index
                                objectName: "runningApp"
                                signal activated()
                                onActivated: {
                                    appMenu.close()
                                    section.settings.addPauseApp(index)
                                }
                                width: menuColumn.width
                                height: 24
                                radius: 4
                                color: entryHover.hovered || activeFocus ? Ui.accent : "transparent"
                                activeFocusOnTab: true
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: modelData.name
                                Accessible.onPressAction: activated()
                                Keys.onSpacePressed: activated()
                                Keys.onReturnPressed: activated()
                                Keys.onEnterPressed: activated()
                                Keys.onDownPressed: {
                                    const next = runningApps.itemAt(index + 1)
                                    if (next) next.forceActiveFocus(Qt.TabFocusReason)
                                }
                                Keys.onUpPressed: {
                                    const previous = runningApps.itemAt(index - 1)
                                    if (previous) previous.forceActiveFocus(Qt.TabFocusReason)
                                }
                                Text {
                                    Accessible.ignored: true
                                    x: 8
                                    width: parent.width - 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.modelData.name
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                    color: entryHover.hovered || entry.activeFocus ? "white" : Ui.primary
                                }
                                HoverHandler { id: entryHover }
                                TapHandler { onTapped: entry.activated() }
                            }
                        }
                    }
                }
            }
        }
    }

    Card {
        title: "活动结束后的冷却"
        DurationRow {
            objectName: "cooldownSeconds"
            editor: section.settings
            title: "冷却时长"
            subtitle: "会议、全屏、录屏刚结束时，不立刻弹休息"
            seconds: section.c.cooldownSeconds
            lower: 0; upper: 600; step: 15
            onCommit: (s) => section.settings.set("cooldownSeconds", s)
        }
    }
}
