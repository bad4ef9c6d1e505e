import QtQuick
import Davezor.Ui

// A borderless button: a symbol and an optional title in one colour.
Item {
    id: button

    property string title
    property string symbol
    property color tint: Ui.accent
    property real symbolSize: 12
    property string help
    signal activated()

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: title.length > 0 ? title : help
    Accessible.onPressAction: if (enabled) activated()
    Keys.onSpacePressed: if (enabled) activated()
    Keys.onReturnPressed: if (enabled) activated()
    Keys.onEnterPressed: if (enabled) activated()

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 18)
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? (tap.pressed ? 0.6 : 1) : 0.4

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            text: Ui.glyph(button.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: button.symbolSize + 2
            color: button.tint
        }
        Text {
            visible: button.title.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            font.pixelSize: 12
            color: button.tint
        }
    }
    TapHandler {
        id: tap
        enabled: button.enabled
        onTapped: button.activated()
    }
    FocusRing { cornerRadius: 4 }
    HoverHandler {
        id: hover
        cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    ToolTipText {
        shown: hover.hovered && button.help.length > 0
        text: button.help
    }
}
