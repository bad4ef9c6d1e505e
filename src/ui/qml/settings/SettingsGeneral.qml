import QtQuick
import Davezor.Ui

// On/off, the tray text, launch at login, the quick-break choices and the language.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "基本"
        ToggleRow {
            objectName: "isEnabled"
            title: "启用 Davezor"
            subtitle: "关闭后不再提醒，计时也会停止"
            checked: section.c.isEnabled
            onToggled: (on) => section.settings.set("isEnabled", on)
        }
        RowDivider {}
        ToggleRow {
            objectName: "launchAtLogin"
            title: "开机时自动启动"
            subtitle: "写入用户级自启动项，不需要管理员权限"
            checked: section.c.launchAtLogin
            onToggled: (on) => section.settings.setLaunchAtLogin(on)
        }
    }

    Card {
        title: "系统托盘"
        LabeledPicker {
            title: "显示方式"
            subtitle: section.v.menuBarStyleDescription
            SegmentedPicker {
                objectName: "menuBarStyle"
                minimumWidth: 210
                options: section.settings.options.menuBarStyle
                value: section.c.menuBarStyle
                onPicked: (value) => section.settings.set("menuBarStyle", value)
            }
        }
        RowDivider {}
        ToggleRow {
            objectName: "showIconInMenuBar"
            title: "同时显示图标"
            subtitle: "在文字左边，或在图标里的数字上方显示状态符号"
            checked: section.c.showIconInMenuBar
            onToggled: (on) => section.settings.set("showIconInMenuBar", on)
        }
    }

    Card {
        title: "即兴休息的时长选项"
        LabeledPicker {
            title: "可选分钟数"
            subtitle: "显示在托盘面板上的快捷按钮"
            MinuteChips {
                objectName: "customBreakChips"
                candidates: [1, 2, 5, 10, 15, 20, 30]
                selected: section.c.customBreakMinutes
                onToggled: (minutes) => section.settings.toggleCustomBreak(minutes)
            }
        }
    }

    Card {
        title: "语言"
        LabeledPicker {
            title: "界面语言"
            subtitle: "选择「跟随系统」时使用系统的显示语言"
            MenuPicker {
                objectName: "language"
                width: Math.min(Math.max(168, implicitWidth), 260)
                options: section.settings.options.language
                value: section.c.language
                onPicked: (value) => section.settings.set("language", value)
            }
        }
        RowDivider { visible: restart.visible }
        Item {
            id: restart
            objectName: "restartRow"
            visible: section.v.pendingRestart
            width: parent.width
            height: 24
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                    text: Ui.glyph("arrow.triangle.2.circlepath")
                    font.family: Ui.iconFamily
                    font.pixelSize: 13
                    color: Ui.orange
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Ui.t("重启后生效")
                    font.pixelSize: 11
                    color: Ui.secondary
                }
            }
            SmallButton {
                objectName: "relaunchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: Ui.t("立即重启")
                onActivated: section.settings.relaunch()
            }
        }
    }
}
