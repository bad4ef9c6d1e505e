import QtQuick
import Davezor.Ui

// A length of time: title and subtitle, and the hours/minutes/seconds boxes. A typed value
// outside the range is brought into it, and a note under the boxes says which range holds.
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

    property bool showsRange: false
    readonly property real baseHeight: Math.max(label.implicitHeight, 24)

    width: parent ? parent.width : 0
    implicitHeight: baseHeight + (showsRange ? rangeNote.implicitHeight + 4 : 0)
    height: implicitHeight

    RowLabel {
        id: label
        width: row.width - fields.width - 8
        y: (row.baseHeight - implicitHeight) / 2
        title: row.title
        subtitle: row.subtitle
    }
    DurationFields {
        id: fields
        objectName: "fields"
        anchors.right: parent.right
        y: (row.baseHeight - height) / 2
        editor: row.editor
        seconds: row.seconds
        lower: row.lower
        upper: row.upper
        step: row.step
        allowsSeconds: row.allowsSeconds
        accessibleName: Ui.t(row.title)
        onCommit: (s) => row.commit(s)
        onAdjusted: (changed) => row.showsRange = changed
    }
    Text {
        id: rangeNote
        objectName: "rangeNote"
        visible: row.showsRange
        anchors.right: parent.right
        y: row.baseHeight + 4
        text: row.editor.rangeText(row.lower, row.upper)
        font.pixelSize: 11
        color: Ui.secondary
    }
}
