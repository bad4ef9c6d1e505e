import QtQuick
import Davezor.Ui

// A short notice in the top-right corner: a symbol, a title and a message.
Item {
    id: root

    required property string symbol
    required property string title
    required property string message
    readonly property real margin: 12
    // The outline a window is cut to where the desktop cannot show transparency.
    readonly property rect shapeRect: Qt.rect(card.x, card.y, card.width, card.height)
    readonly property real shapeRadius: 14

    width: card.width + 2 * margin
    height: card.height + 2 * margin

    SoftShadow {
        x: card.x; y: card.y; width: card.width; height: card.height
        cornerRadius: 14
        blur: 12
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    Rectangle {
        id: card
        x: root.margin
        y: root.margin
        width: 300
        height: row.implicitHeight + 28
        radius: 14
        color: Ui.material
        border.width: 1
        border.color: Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, 0.08)

        Row {
            id: row
            x: 14
            y: 14
            width: card.width - 28
            spacing: 12

            SymbolBadge {
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.symbol
                tint: Ui.accent
                size: 34
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 34 - row.spacing
                spacing: 2
                Text {
                    objectName: "title"
                    width: parent.width
                    text: root.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Ui.primary
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "message"
                    width: parent.width
                    text: root.message
                    font.pixelSize: 11
                    color: Ui.secondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
