import QtQuick
import Davezor.Ui

// One column per day: the focus time as a bar from the bottom, the date under it.
Row {
    id: chart

    // {label, height, help} per day, oldest first.
    property var bars: []
    property real barHeight: 78

    width: parent ? parent.width : 0
    spacing: 8

    Repeater {
        model: chart.bars
        Column {
            id: column
            required property var modelData
            width: (chart.width - chart.spacing * (chart.bars.length - 1)) / Math.max(1, chart.bars.length)
            spacing: 4
            Rectangle {
                width: parent.width
                height: chart.barHeight
                radius: 4
                color: Ui.alpha(Ui.primary, 0.05)
                Rectangle {
                    objectName: "trendBar"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: column.modelData.height
                    radius: 4
                    color: Ui.alpha(Ui.accent, 0.85)
                }
                HoverHandler { id: hover }
                ToolTipText {
                    shown: hover.hovered
                    text: column.modelData.help
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: column.modelData.label
                font.pixelSize: 9
                color: Ui.secondary
            }
        }
    }
}
