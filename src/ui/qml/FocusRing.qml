import QtQuick
import Davezor.Ui

// The ring around the control that has the keyboard focus. Controls only take the focus
// from the keyboard (Tab), so it shows where keys will go, never after a click.
Rectangle {
    id: ring

    property Item target: parent
    property real gap: 2
    property real cornerRadius: 6

    x: -gap
    y: -gap
    width: target ? target.width + 2 * gap : 0
    height: target ? target.height + 2 * gap : 0
    radius: cornerRadius + gap
    visible: target !== null && target.activeFocus
    color: "transparent"
    border.width: 2
    border.color: Ui.alpha(Ui.accent, 0.9)
    z: 100
    Accessible.ignored: true
}
