import QtQuick
import Davezor.Ui

// One figure with its symbol and title.
Column {
    id: tile

    property string title
    property string value
    property string symbol
    property color tint: Ui.accent

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value

    Row {
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            text: Ui.glyph(tile.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: 12
            color: tile.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.title
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Ui.secondary
        }
    }
    Text {
        objectName: "value"
        width: tile.width
        text: tile.value
        font.pixelSize: 14
        font.weight: Font.DemiBold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        elide: Text.ElideRight
        color: Ui.primary
    }
}
