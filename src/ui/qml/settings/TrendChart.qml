import QtQuick
import Davezor.Ui

// One column per day, the focus time as a bar from the bottom and the date under it, with
// the scale at the leading edge: the figure at full height and at half, over faint lines.
Item {
    id: chart

    // {label, height, help} per day, oldest first.
    property var bars: []
    property real barHeight: 78
    property string topLabel
    property string middleLabel

    readonly property real spacing: 8
    readonly property real axisWidth: Math.max(topText.implicitWidth, middleText.implicitWidth) + 8

    width: parent ? parent.width : 0
    implicitHeight: columns.implicitHeight

    Text {
        id: topText
        objectName: "trendTop"
        y: -height / 2
        width: chart.axisWidth - 8
        horizontalAlignment: Text.AlignRight
        text: chart.topLabel
        font.pixelSize: 9
        color: Ui.secondary
    }
    Text {
        id: middleText
        objectName: "trendMiddle"
        y: chart.barHeight / 2 - height / 2
        width: chart.axisWidth - 8
        horizontalAlignment: Text.AlignRight
        text: chart.middleLabel
        font.pixelSize: 9
        color: Ui.secondary
    }
    Repeater {
        model: [0, 0.5, 1]
        Rectangle {
            required property real modelData
            x: chart.axisWidth
            y: Math.round(chart.barHeight * modelData)
            width: chart.width - chart.axisWidth
            height: 1
            color: Ui.alpha(Ui.primary, modelData === 1 ? 0.14 : 0.07)
        }
    }

    Row {
        id: columns
        x: chart.axisWidth
        width: chart.width - chart.axisWidth
        spacing: chart.spacing

        Repeater {
            model: chart.bars
            Column {
                id: column
                required property var modelData
                width: (columns.width - chart.spacing * (chart.bars.length - 1))
                       / Math.max(1, chart.bars.length)
                spacing: 4
                // A bar is read as its tool tip says it: the day and its figure.
                Accessible.role: Accessible.StaticText
                Accessible.name: column.modelData.help || column.modelData.label
                Item {
                    width: parent.width
                    height: chart.barHeight
                    Rectangle {
                        objectName: "trendBar"
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width, 28)
                        height: column.modelData.height
                        radius: 3
                        color: Ui.alpha(Ui.accent, 0.85)
                    }
                    HoverHandler { id: hover }
                    ToolTipText {
                        shown: hover.hovered
                        text: column.modelData.help
                    }
                }
                Text {
                    objectName: "trendDay"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: column.modelData.label
                    font.pixelSize: 9
                    color: Ui.secondary
                }
            }
        }
    }
}
