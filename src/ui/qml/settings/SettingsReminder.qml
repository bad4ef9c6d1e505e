import QtQuick
import Davezor.Ui

// What comes before a break, and the nudges after very long focus.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "休息前提醒"
        LabeledPicker {
            title: "提醒方式"
            subtitle: section.v.reminderStyleDescription
            MenuPicker {
                objectName: "reminderStyle"
                width: Math.min(Math.max(150, implicitWidth), 260)
                options: section.settings.options.reminderStyle
                value: section.c.reminderStyle
                onPicked: (value) => section.settings.set("reminderStyle", value)
            }
        }
        RowDivider {}
        DurationRow {
            objectName: "headsUpLeadSeconds"
            editor: section.settings
            title: "提前多久提醒"
            subtitle: "距离休息还有多久时弹出卡片"
            seconds: section.c.headsUpLeadSeconds
            lower: 3; upper: 300; step: 1
            onCommit: (s) => section.settings.set("headsUpLeadSeconds", s)
        }
        RowDivider {}
        DurationRow {
            objectName: "headsUpDurationSeconds"
            editor: section.settings
            title: "卡片停留时长"
            subtitle: "到时自动收起，不会一直挡在屏幕上"
            seconds: section.c.headsUpDurationSeconds
            lower: 3; upper: 120; step: 1
            onCommit: (s) => section.settings.set("headsUpDurationSeconds", s)
        }
    }

    Card {
        title: "浮动倒计时"
        ToggleRow {
            objectName: "floatingCountdown"
            title: "显示浮动倒计时"
            subtitle: "临近休息时在光标旁显示一个小胶囊"
            checked: section.c.floatingCountdown
            onToggled: (on) => section.settings.set("floatingCountdown", on)
        }
        RowDivider {}
        ToggleRow {
            objectName: "floatingFollowsCursor"
            title: "跟随光标"
            subtitle: "关闭后固定在屏幕右上角"
            checked: section.c.floatingFollowsCursor
            onToggled: (on) => section.settings.set("floatingFollowsCursor", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "floatingLeadSeconds"
            editor: section.settings
            title: "提前显示"
            seconds: section.c.floatingLeadSeconds
            lower: 5; upper: 300; step: 5
            onCommit: (s) => section.settings.set("floatingLeadSeconds", s)
        }
    }

    Card {
        title: "超时提醒"
        ToggleRow {
            objectName: "overtimeNudgeEnabled"
            title: "连续专注过久时提醒我"
            subtitle: "当你连续专注超过目标节奏的两倍、三倍时，弹一张小卡片"
            checked: section.c.overtimeNudgeEnabled
            onToggled: (on) => section.settings.set("overtimeNudgeEnabled", on)
        }
    }
}
