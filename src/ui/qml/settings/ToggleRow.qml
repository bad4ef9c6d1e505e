import QtQuick
import Davezor.Ui

// A setting that is on or off: its title and subtitle, and the switch at the trailing edge.
Item {
    id: row

    property string title
    property string subtitle
    property bool checked
    signal toggled(bool on)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(label.implicitHeight, toggle.implicitHeight)
    height: implicitHeight

    RowLabel {
        id: label
        width: row.width - toggle.width - 16
        anchors.verticalCenter: parent.verticalCenter
        title: row.title
        subtitle: row.subtitle
    }
    Toggle {
        id: toggle
        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        height: implicitHeight
        checked: row.checked
        accessibleName: Ui.t(row.title)
        Accessible.description: row.subtitle.length > 0 ? Ui.t(row.subtitle) : ""
        onToggled: (on) => row.toggled(on)
    }
}
