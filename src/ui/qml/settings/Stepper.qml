import QtQuick
import Davezor.Ui

// A minus and a plus button side by side, as the desktop's spin buttons have them:
// `stepped(-1)` or `stepped(+1)`, each a 24 px target. On its own it is a small bordered
// control; `inset` draws it inside a field, without a border of its own.
Rectangle {
    id: stepper

    property bool inset: false
    signal stepped(int direction)

    // The arrows are for the pointer; keyboard and screen readers step the value through
    // the control that owns them (Up/Down, increase/decrease actions).
    Accessible.ignored: true

    width: 48
    height: 24
    radius: inset ? 4 : 5
    color: inset ? "transparent" : Ui.controlBackground
    border.width: inset ? 0 : 1
    border.color: Ui.alpha(Ui.primary, 0.14)

    Row {
        anchors.fill: parent
        Repeater {
            model: [-1, 1]
            Item {
                id: half
                required property int modelData
                objectName: modelData > 0 ? "stepUp" : "stepDown"
                signal activated()
                onActivated: stepper.stepped(modelData)
                width: stepper.width / 2
                height: stepper.height
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: stepper.inset ? 0 : 1
                    radius: 3
                    color: Ui.alpha(Ui.primary, tap.pressed ? 0.14 : hover.hovered ? 0.07 : 0)
                }
                Text {
                    anchors.centerIn: parent
                    text: half.modelData > 0 ? "\ue145" : "\ue15b"  // add / remove
                    font.family: Ui.iconFamily
                    font.pixelSize: 14
                    color: Ui.secondary
                }
                TapHandler {
                    id: tap
                    onTapped: half.activated()
                }
                HoverHandler { id: hover }
            }
        }
    }
}
