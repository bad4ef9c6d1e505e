import QtQuick
import Davezor.Ui

// A switch: accent when on.
Item {
    id: toggle

    property bool checked
    // What a screen reader calls it: the row's title.
    property string accessibleName
    signal toggled(bool on)

    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: if (enabled) toggled(!checked)
    Accessible.onPressAction: if (enabled) toggled(!checked)
    Keys.onSpacePressed: toggled(!checked)
    Keys.onReturnPressed: toggled(!checked)
    Keys.onEnterPressed: toggled(!checked)
    Keys.onLeftPressed: if (checked) toggled(false)
    Keys.onRightPressed: if (!checked) toggled(true)

    implicitWidth: 36
    implicitHeight: 20
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: toggle.checked ? Ui.accent : Ui.alpha(Ui.primary, 0.16)
        Behavior on color { enabled: !Ui.reducedMotion; ColorAnimation { duration: 120 } }
    }
    Rectangle {
        objectName: "knob"
        width: 16
        height: 16
        radius: 8
        y: 2
        x: toggle.checked ? parent.width - width - 2 : 2
        color: "white"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.12)
        Behavior on x { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    TapHandler {
        onTapped: toggle.toggled(!toggle.checked)
    }
    FocusRing { cornerRadius: toggle.height / 2 }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
