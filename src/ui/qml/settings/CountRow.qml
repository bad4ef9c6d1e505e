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

    width: parent ? parent.width : 0
    implicitHeight: 24
    height: implicitHeight

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Ui.t(row.title)
        font.pixelSize: 13
        color: Ui.primary
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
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
            onStepped: (direction) => {
                const next = Math.min(Math.max(Math.min(Math.max(row.value, row.lower), row.upper)
                                               + direction, row.lower), row.upper)
                if (next !== row.value) row.commit(next)
            }
        }
    }
}
