import QtQuick
import Davezor.Ui

// A whole count with a stepper: "title … N 次".
Item {
    id: row

    property string title
    property int value
    property int lower
    property int upper
    signal commit(int value)

    function stepBy(direction) {
        const next = Math.min(Math.max(Math.min(Math.max(row.value, row.lower), row.upper)
                                       + direction, row.lower), row.upper)
        if (next !== row.value) row.commit(next)
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.SpinBox
    Accessible.name: Ui.t(row.title)
    Accessible.description: countText.text
    Accessible.onIncreaseAction: stepBy(1)
    Accessible.onDecreaseAction: stepBy(-1)
    Keys.onUpPressed: stepBy(1)
    Keys.onRightPressed: stepBy(1)
    Keys.onDownPressed: stepBy(-1)
    Keys.onLeftPressed: stepBy(-1)

    width: parent ? parent.width : 0
    implicitHeight: 24
    height: implicitHeight

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Ui.t(row.title)
        font.pixelSize: 13
        color: Ui.primary
    }
    FocusRing { gap: 3 }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: countText
            objectName: "count"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(48, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: Ui.tf("%@ 次", [String(row.value)])
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Ui.secondary
        }
        Stepper {
            objectName: "stepper"
            onStepped: (direction) => row.stepBy(direction)
        }
    }
}
