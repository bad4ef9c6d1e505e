import QtQuick
import Davezor.Ui

// The sounds at the start and the end of a break.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config

    width: parent ? parent.width : 0
    spacing: 16

    component SoundPicker: LabeledPicker {
        id: picker
        property string field
        property string selection
        Row {
            spacing: 6
            MenuPicker {
                objectName: picker.field
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.max(132, implicitWidth), 260)
                options: section.settings.options.sound
                value: picker.selection
                onPicked: (value) => section.settings.set(picker.field, value)
            }
            PlainButton {
                objectName: picker.field + "Preview"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "play.circle"
                symbolSize: 14
                help: Ui.t("试听")
                enabled: picker.selection !== "无"
                onActivated: section.settings.previewSound(picker.selection)
            }
        }
    }

    Card {
        title: "提示音"
        ToggleRow {
            objectName: "soundEnabled"
            title: "播放提示音"
            subtitle: "休息开始和结束时各响一次"
            checked: section.c.soundEnabled
            onToggled: (on) => section.settings.set("soundEnabled", on)
        }
        RowDivider {}
        SoundPicker {
            title: "休息开始时"
            subtitle: "进入休息时播放"
            field: "breakStartSound"
            selection: section.c.breakStartSound
        }
        RowDivider {}
        SoundPicker {
            title: "休息结束时"
            subtitle: "回到专注时播放"
            field: "breakEndSound"
            selection: section.c.breakEndSound
        }
    }
}
