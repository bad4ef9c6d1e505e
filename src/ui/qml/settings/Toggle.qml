import QtQuick
import Davezor.Ui

// A switch: accent when on.
Item {
    id: toggle

    property bool checked
    signal toggled(bool on)

    implicitWidth: 36
    implicitHeight: 20
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: toggle.checked ? Ui.accent : Ui.alpha(Ui.primary, 0.16)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Rectangle {
        width: 16
        height: 16
        radius: 8
        y: 2
        x: toggle.checked ? parent.width - width - 2 : 2
        color: "white"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.12)
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    TapHandler {
        onTapped: toggle.toggled(!toggle.checked)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
