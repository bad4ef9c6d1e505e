import QtQuick
import Davezor.Ui

// A symbol on a rounded square tinted with its own colour.
Rectangle {
    id: badge

    property string symbol
    property color tint: Ui.accent
    property real size: 34

    width: size
    height: size
    radius: size * 0.28
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: Ui.glyph(badge.symbol)
        font.family: Ui.iconFamily
        font.pixelSize: Math.round(badge.size * 0.5)
        color: badge.tint
    }
}
