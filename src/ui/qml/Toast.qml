import QtQuick
import Davezor.Ui

// A short notice in the top-right corner: a symbol, a title and a message.
Item {
    id: root

    required property string symbol
    required property string title
    required property string message
    // Set where the desktop cannot show transparency: no shadow, no translucent fill.
    property bool opaque: false
    // The transparent margin holds the shadow whole (a pixel to spare for smoothing).
    readonly property real marginSide: Math.ceil(shade.reachSide) + 1
    readonly property real marginTop: Math.ceil(shade.reachTop) + 1
    readonly property real marginBottom: Math.ceil(shade.reachBottom) + 1
    // The outline a window is cut to where the desktop cannot show transparency.
    readonly property rect shapeRect: Qt.rect(card.x, card.y, card.width, card.height)
    readonly property real shapeRadius: 14

    width: card.width + 2 * marginSide

    Accessible.role: Accessible.Notification
    Accessible.name: title
    Accessible.description: message
    height: card.height + marginTop + marginBottom

    readonly property color fill: opaque ? Qt.rgba(Ui.material.r, Ui.material.g, Ui.material.b, 1)
                                         : Ui.material

    // The text column is as wide as the longer line needs, up to a limit; text longer than
    // that wraps into lines of even length, so no line is left with a word or a character
    // of its own.
    readonly property real chrome: 28 + 34 + 12
    readonly property real narrowest: 300
    readonly property real widest: 400
    readonly property real textLimit: widest - chrome
    readonly property real longestLine: Math.max(titleMetrics.advanceWidth, messageMetrics.advanceWidth)
    readonly property int lineCount: Math.max(1, Math.ceil(longestLine / textLimit))
    readonly property real textWidth: Math.min(textLimit, Math.ceil(longestLine / lineCount) + 24)

    TextMetrics { id: titleMetrics; font: titleText.font; text: root.title }
    TextMetrics { id: messageMetrics; font: messageText.font; text: root.message }

    SoftShadow {
        id: shade
        visible: !root.opaque
        x: card.x; y: card.y; width: card.width; height: card.height
        cornerRadius: 14
        blur: 12
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    // Fills the window's cut-out up to its (unsmoothed) edge, so no pixel there is blended
    // with the black behind an uncomposited window.
    Rectangle {
        visible: root.opaque
        x: card.x; y: card.y; width: card.width; height: card.height
        color: root.fill
    }

    Rectangle {
        id: card
        x: root.marginSide
        y: root.marginTop
        width: Math.max(root.narrowest, root.textWidth + root.chrome)
        height: row.implicitHeight + 28
        radius: 14
        color: root.fill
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
                // A warning's symbol stands out from the calm reminders'.
                tint: root.symbol === "exclamationmark.circle.fill" ? Ui.orange : Ui.accent
                size: 34
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 34 - row.spacing
                spacing: 2
                Text {
                    id: titleText
                    objectName: "title"
                    width: parent.width
                    text: Ui.phrases(root.title)
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Ui.primary
                    wrapMode: Text.Wrap
                }
                Text {
                    id: messageText
                    objectName: "message"
                    width: parent.width
                    text: Ui.phrases(root.message)
                    font.pixelSize: 11
                    color: Ui.secondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
