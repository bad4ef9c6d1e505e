import QtQuick
import Davezor.Ui

// A capsule button of the heads-up card. Filled ones carry their tint; the others are a
// faint outline that brightens under the pointer. Pressing shrinks it a little.
Item {
    id: action

    property string title
    property string symbol
    property color tint: Ui.primary
    property bool filled: false
    property bool expands: false
    signal clicked()

    // The card never takes the keyboard (it must not steal focus from the user's work), so
    // it is reached through the accessibility actions only.
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()

    readonly property bool hovering: hover.hovered
    readonly property real horizontalMargin: expands ? 16 : 13

    implicitWidth: (icon.visible ? icon.implicitWidth + row.spacing : 0) + label.implicitWidth
                   + 2 * horizontalMargin
    implicitHeight: Math.max(label.implicitHeight, icon.implicitHeight) + 18

    Rectangle {
        id: face
        anchors.fill: parent
        radius: height / 2
        color: action.filled ? action.tint
                             : Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, action.hovering ? 0.13 : 0.07)
        border.width: action.filled ? 0 : 1
        border.color: Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, action.hovering ? 0.2 : 0.12)
        scale: tap.pressed ? 0.96 : 1
        opacity: tap.pressed ? 0.85 : 1
        Behavior on scale { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        Behavior on opacity { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            readonly property color ink: action.filled
                ? "white" : Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, 0.82)
            Text {
                id: icon
                Accessible.ignored: true
                visible: action.symbol !== ""
                width: visible ? implicitWidth : 0
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.glyph(action.symbol)
                font.family: Ui.iconFamily
                font.pixelSize: 13
                color: row.ink
            }
            Text {
                id: label
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, action.width - 2 * action.horizontalMargin
                                                          - (icon.visible ? icon.width + row.spacing : 0)))
                text: action.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.ink
            }
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { id: tap; onTapped: action.clicked() }
}
