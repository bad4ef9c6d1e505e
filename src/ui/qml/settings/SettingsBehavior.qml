import QtQuick
import Davezor.Ui

// How hard skipping is, advance skips, holding back while typing, postponing, locking.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "跳过难度"
        LabeledPicker {
            title: "难度"
            subtitle: section.v.skipDifficultyDescription
            SegmentedPicker {
                objectName: "skipDifficulty"
                minimumWidth: 200
                options: section.settings.options.skipDifficulty
                value: section.c.skipDifficulty
                onPicked: (value) => section.settings.set("skipDifficulty", value)
            }
        }
        RowDivider { visible: skipDelay.visible }
        DurationRow {
            id: skipDelay
            objectName: "skipDelaySeconds"
            visible: section.c.skipDifficulty === "balanced"
            editor: section.settings
            title: "跳过按钮解锁延时"
            subtitle: "避免手一滑就把休息点掉"
            seconds: section.c.skipDelaySeconds
            lower: 1; upper: 60; step: 1
            onCommit: (s) => section.settings.set("skipDelaySeconds", s)
        }
        Note { key: "休息接近尾声时，跳过按钮会自动变成「结束休息」并立即解锁。" }
    }

    Card {
        title: "提前跳过"
        ToggleRow {
            objectName: "advanceSkipEnabled"
            title: "允许提前跳过下一次休息"
            subtitle: "开启后托盘面板上的「重置」会换成「提前跳过」。每次提前跳过扣 4 分评分"
            checked: section.c.advanceSkipEnabled
            onToggled: (on) => section.settings.set("advanceSkipEnabled", on)
        }
        RowDivider {}
        CountRow {
            objectName: "advanceSkipDailyLimit"
            title: "每天最多"
            value: section.c.advanceSkipDailyLimit
            lower: 1; upper: 10
            onCommit: (n) => section.settings.set("advanceSkipDailyLimit", n)
        }
        Text {
            objectName: "advanceSkipsToday"
            text: section.settings.stats.advanceSkipsText
            font.pixelSize: 11
            color: Ui.secondary
        }
    }

    Card {
        title: "不打断你的输入"
        ToggleRow {
            objectName: "delayWhileTyping"
            title: "正在打字或拖拽时先等一等"
            subtitle: "专注时间到了但你还在连续输入，会推迟到你停下来为止"
            checked: section.c.delayWhileTyping
            onToggled: (on) => section.settings.set("delayWhileTyping", on)
        }
        RowDivider {}
        DurationRow {
            objectName: "typingGraceSeconds"
            editor: section.settings
            title: "停手多久算「停下来」"
            seconds: section.c.typingGraceSeconds
            lower: 1; upper: 10; step: 1
            onCommit: (s) => section.settings.set("typingGraceSeconds", s)
        }
        RowDivider {}
        DurationRow {
            objectName: "typingMaxWaitSeconds"
            editor: section.settings
            title: "最长等待"
            subtitle: "等太久就直接开始休息"
            seconds: section.c.typingMaxWaitSeconds
            lower: 15; upper: 300; step: 15
            onCommit: (s) => section.settings.set("typingMaxWaitSeconds", s)
        }
    }

    Card {
        title: "推迟"
        ToggleRow {
            objectName: "allowPostpone"
            title: "允许推迟休息"
            checked: section.c.allowPostpone
            onToggled: (on) => section.settings.set("allowPostpone", on)
        }
        RowDivider {}
        LabeledPicker {
            title: "推迟选项"
            subtitle: "显示在休息界面上的按钮"
            MinuteChips {
                objectName: "postponeChips"
                candidates: [1, 5, 15, 30, 60]
                selected: section.c.postponeMinutes
                onToggled: (minutes) => section.settings.togglePostpone(minutes)
            }
        }
    }

    Card {
        title: "强制手段"
        ToggleRow {
            objectName: "lockScreenOnBreak"
            title: "休息开始时锁定屏幕"
            subtitle: "通过系统会话锁屏；无法锁屏时改为关闭显示器"
            checked: section.c.lockScreenOnBreak
            onToggled: (on) => section.settings.set("lockScreenOnBreak", on)
        }
    }
}
