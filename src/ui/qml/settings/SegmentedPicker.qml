import QtQuick
import Davezor.Ui

// One choice out of a few, every case visible: `options` are {value, title} in case order.
Rectangle {
    id: picker

    property var options: []
    property string value
    signal picked(string value)

    implicitWidth: 200
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight
    radius: 7
    color: Ui.alpha(Ui.primary, 0.06)
    border.width: 1
    border.color: Ui.alpha(Ui.primary, 0.05)

    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: picker.options
            Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === picker.value
                objectName: "segment"
                property string title: modelData.title
                signal activated()
                onActivated: picker.picked(modelData.value)
                width: (picker.width - 4) / Math.max(1, picker.options.length)
                height: parent.height
                Rectangle {
                    anchors.fill: parent
                    radius: 5
                    visible: segment.selected
                    color: Ui.controlBackground
                    border.width: 0.5
                    border.color: Ui.alpha(Ui.primary, 0.12)
                }
                Rectangle {
                    // The separator between two unselected segments.
                    visible: segment.index > 0 && !segment.selected
                             && picker.options[segment.index - 1].value !== picker.value
                    width: 1
                    height: parent.height - 8
                    anchors.verticalCenter: parent.verticalCenter
                    color: Ui.alpha(Ui.primary, 0.12)
                }
                Text {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 6)
                    text: segment.title
                    font.pixelSize: 12
                    font.weight: segment.selected ? Font.Medium : Font.Normal
                    color: Ui.primary
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    horizontalAlignment: Text.AlignHCenter
                }
                TapHandler { onTapped: segment.activated() }
            }
        }
    }
}
