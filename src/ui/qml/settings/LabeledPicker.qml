import QtQuick
import Davezor.Ui

// A title and subtitle with a control at the trailing edge.
Item {
    id: row

    property string title
    property string subtitle
    default property alias content: trailing.data

    width: parent ? parent.width : 0
    implicitHeight: Math.max(label.implicitHeight, trailing.childrenRect.height)
    height: implicitHeight

    RowLabel {
        id: label
        width: Math.max(80, row.width - trailing.childrenRect.width - 8)
        anchors.verticalCenter: parent.verticalCenter
        title: row.title
        subtitle: row.subtitle
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
