import QtQuick
import Davezor.Ui

// A hover help label above its parent.
Rectangle {
    id: tip

    property bool shown
    property alias text: label.text

    visible: shown
    z: 100
    x: (parent ? parent.width : 0) / 2 - width / 2
    y: -height - 4
    width: label.implicitWidth + 12
    height: label.implicitHeight + 6
    radius: 5
    color: Ui.dark ? "#3A3B42" : "#FFFFFF"
    border.width: 1
    border.color: Ui.alpha(Ui.primary, 0.15)

    Text {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 11
        color: Ui.primary
    }
}
