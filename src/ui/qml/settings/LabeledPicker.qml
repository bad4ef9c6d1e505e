import QtQuick
import Davezor.Ui

// A title and subtitle with a control at the trailing edge; when the control would leave
// the title too little room (a long translation), the control goes under the title.
Item {
    id: row

    property string title
    property string subtitle
    default property alias content: trailing.data
    // The least the title keeps beside the control before the control moves down.
    property real labelRoom: 180

    readonly property bool stacked: trailing.childrenRect.width > row.width - labelRoom - 8

    width: parent ? parent.width : 0
    implicitHeight: stacked ? label.implicitHeight + 8 + trailing.childrenRect.height
                            : Math.max(label.implicitHeight, trailing.childrenRect.height)
    height: implicitHeight

    // The controls at the trailing edge are named after the row for screen readers, unless
    // they carry a name of their own.
    Component.onCompleted: {
        for (let i = 0; i < trailing.children.length; ++i) {
            const control = trailing.children[i]
            if (control.accessibleName !== undefined && control.accessibleName === "") {
                control.accessibleName = Qt.binding(() => Ui.t(row.title))
            }
            if (control.accessibleDescription !== undefined && control.accessibleDescription === "") {
                control.accessibleDescription = Qt.binding(() => Ui.t(row.subtitle))
            }
        }
    }

    RowLabel {
        id: label
        width: row.stacked ? row.width : Math.max(80, row.width - trailing.childrenRect.width - 8)
        y: row.stacked ? 0 : (row.height - implicitHeight) / 2
        title: row.title
        subtitle: row.subtitle
    }
    Item {
        id: trailing
        objectName: "trailing"
        x: row.stacked ? 0 : row.width - width
        y: row.stacked ? label.implicitHeight + 8 : (row.height - height) / 2
        width: childrenRect.width
        height: childrenRect.height
    }
}
