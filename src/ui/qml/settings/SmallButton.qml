import QtQuick
import Davezor.Ui

// A small bordered push button.
Rectangle {
    id: button

    property string title
    property string symbol
    signal activated()

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (enabled) activated()
    Keys.onSpacePressed: if (enabled) activated()
    Keys.onReturnPressed: if (enabled) activated()
    Keys.onEnterPressed: if (enabled) activated()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    radius: 6
    opacity: enabled ? 1 : 0.45
    color: tap.pressed ? Ui.alpha(Ui.primary, 0.1) : Ui.controlBackground
    border.width: 1
    border.color: Ui.alpha(Ui.primary, 0.14)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            text: Ui.glyph(button.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: 13
            color: Ui.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            font.pixelSize: 11
            color: Ui.primary
        }
    }
    TapHandler {
        id: tap
        enabled: button.enabled
        onTapped: button.activated()
    }
    FocusRing { cornerRadius: 6 }
    HoverHandler { cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
