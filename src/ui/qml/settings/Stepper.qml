import QtQuick
import Davezor.Ui

// Up and down arrows: `stepped(+1)` or `stepped(-1)`.
Rectangle {
    id: stepper

    signal stepped(int direction)

    width: 18
    height: 24
    radius: 5
    color: Ui.controlBackground
    border.width: 1
    border.color: Ui.alpha(Ui.primary, 0.12)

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
                    anchors.margins: 1
                    radius: 4
                    color: Ui.alpha(Ui.primary, tap.pressed ? 0.1 : 0)
                }
                Text {
                    anchors.centerIn: parent
                    text: half.modelData > 0 ? "\ue5c7" : "\ue5c5"  // arrow_drop_up / down
                    font.family: Ui.iconFamily
                    font.pixelSize: 16
                    color: Ui.secondary
                }
                TapHandler {
                    id: tap
                    onTapped: half.activated()
                }
            }
        }
    }
}
