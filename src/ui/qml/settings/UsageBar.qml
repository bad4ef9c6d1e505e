import QtQuick
import Davezor.Ui

// A labelled bar: `fraction` of the track (at least 2 wide).
Column {
    id: bar

    property string label
    property real fraction
    property string trailing
    property color tint: Ui.accent

    width: parent ? parent.width : 0
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + trailing

    Item {
        width: parent.width
        height: name.implicitHeight
        Text {
            id: name
            width: parent.width - value.implicitWidth - 8
            text: bar.label
            font.pixelSize: 12
            color: Ui.primary
            elide: Text.ElideRight
        }
        Text {
            id: value
            anchors.right: parent.right
            anchors.verticalCenter: name.verticalCenter
            text: bar.trailing
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Ui.secondary
        }
    }
    Rectangle {
        width: parent.width
        height: 6
        radius: 3
        color: Ui.alpha(Ui.primary, 0.06)
        Rectangle {
            objectName: "fill"
            width: Math.max(2, parent.width * bar.fraction)
            height: parent.height
            radius: 3
            color: Ui.alpha(bar.tint, 0.8)
        }
    }
}
