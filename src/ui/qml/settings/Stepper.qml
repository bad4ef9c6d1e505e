import QtQuick
import Davezor.Ui

// Up and down arrows: `stepped(+1)` or `stepped(-1)`. On its own it is a small bordered
// control; `inset` draws it inside a field, without a border of its own.
Rectangle {
    id: stepper

    property bool inset: false
    signal stepped(int direction)

    // The arrows are for the pointer; keyboard and screen readers step the value through
    // the control that owns them (Up/Down, increase/decrease actions).
    Accessible.ignored: true

    width: 18
    height: 24
    radius: inset ? 4 : 5
    color: inset ? "transparent" : Ui.controlBackground
    border.width: inset ? 0 : 1
    border.color: Ui.alpha(Ui.primary, 0.14)

    Column {
        anchors.fill: parent
        Repeater {
            model: [1, -1]
            Item {
                id: half
                required property int modelData
                objectName: modelData > 0 ? "stepUp" : "stepDown"
                signal activated()
                onActivated: stepper.stepped(modelData)
                width: stepper.width
                height: stepper.height / 2
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: stepper.inset ? 0 : 1
                    radius: 3
                    color: Ui.alpha(Ui.primary, tap.pressed ? 0.14 : hover.hovered ? 0.07 : 0)
                }
                Text {
                    anchors.centerIn: parent
                    text: half.modelData > 0 ? "\ue5c7" : "\ue5c5"  // arrow_drop_up / down
                    font.family: Ui.iconFamily
                    font.pixelSize: stepper.inset ? 14 : 16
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
