import QtQuick
import Davezor.Ui

// Posture and blink reminders.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "坐姿提醒"
        ToggleRow {
            objectName: "postureReminderEnabled"
            title: "定期提醒坐姿"
            subtitle: "在屏幕角落弹出一句提醒，几秒后自动消失"
            checked: section.c.postureReminderEnabled
            onToggled: (on) => section.settings.set("postureReminderEnabled", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "postureInterval"
            editor: section.settings
            title: "提醒间隔"
            seconds: section.settings.minutesAsSeconds(section.c.postureIntervalMinutes)
            lower: 300; upper: 7200; step: 300
            allowsSeconds: false
            onCommit: (s) => section.settings.set("postureIntervalMinutes",
                                                  section.settings.secondsAsMinutes(s))
        }
    }

    Card {
        title: "眨眼提醒"
        ToggleRow {
            objectName: "blinkReminderEnabled"
            title: "定期提醒眨眼"
            subtitle: "盯着屏幕时人平均每分钟少眨一半的眼"
            checked: section.c.blinkReminderEnabled
            onToggled: (on) => section.settings.set("blinkReminderEnabled", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "blinkInterval"
            editor: section.settings
            title: "提醒间隔"
            seconds: section.settings.minutesAsSeconds(section.c.blinkIntervalMinutes)
            lower: 120; upper: 3600; step: 60
            allowsSeconds: false
            onCommit: (s) => section.settings.set("blinkIntervalMinutes",
                                                  section.settings.secondsAsMinutes(s))
        }
    }
}
