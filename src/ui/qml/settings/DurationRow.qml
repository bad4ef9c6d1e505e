import QtQuick
import Davezor.Ui

// A length of time: title and subtitle, the hours/minutes/seconds boxes and a stepper.
Item {
    id: row

    required property QtObject editor
    property string title
    property string subtitle
    property int seconds
    property int lower
    property int upper
    property int step: 1
    property bool allowsSeconds: true
    signal commit(int seconds)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(label.implicitHeight, 24)
    height: implicitHeight

    RowLabel {
        id: label
        width: row.width - controls.width - 8
        anchors.verticalCenter: parent.verticalCenter
        title: row.title
        subtitle: row.subtitle
    }
    Row {
        id: controls
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        DurationFields {
            objectName: "fields"
            editor: row.editor
            seconds: row.seconds
            lower: row.lower
            upper: row.upper
            allowsSeconds: row.allowsSeconds
            onCommit: (s) => row.commit(s)
        }
        Stepper {
            objectName: "stepper"
            onStepped: (direction) => {
                const next = row.editor.stepDuration(row.seconds, row.lower, row.upper, row.step,
                                                     direction)
                if (next !== undefined && next !== null) row.commit(next)
            }
        }
    }
}
