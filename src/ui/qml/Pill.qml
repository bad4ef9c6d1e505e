import QtQuick
import Davezor.Ui

// A capsule button of the break screen: filled white (the main action), or a clear white
// outline. Both brighten under the pointer and dim a little while pressed.
Rectangle {
    id: pill

    property string symbol
    property string title
    // Titles the button may show later: it takes the width of the widest, so that it keeps
    // one size while its title changes.
    property var reservedTitles: []
    property bool filled: false
    signal clicked()

    readonly property bool hovered: mouse.containsMouse && enabled
    readonly property bool pressed: mouse.pressed && enabled
    readonly property color textColor: filled ? Qt.rgba(0, 0, 0, 0.85) : Qt.rgba(1, 1, 1, 1)

    implicitWidth: Math.max(row.implicitWidth,
                            reserve.implicitWidth + (glyph.visible ? glyph.width + row.spacing : 0))
                   + 40
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: filled ? Qt.rgba(1, 1, 1, pressed ? 0.78 : hovered ? 1 : 0.93)
                  : Qt.rgba(1, 1, 1, pressed ? 0.34 : hovered ? 0.26 : 0.16)
    border.width: filled ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, hovered ? 0.7 : 0.5)
    opacity: enabled ? 1 : 0.5
    scale: pressed ? 0.97 : 1
    Behavior on color { ColorAnimation { duration: 120 } }
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    // Measures the reserved titles (transparent, so the column still lays them out).
    Column {
        id: reserve
        opacity: 0
        Repeater {
            model: pill.reservedTitles
            Text {
                required property string modelData
                text: modelData
                font: label.font
            }
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            id: glyph
            visible: pill.symbol !== ""
            // One width for every symbol, so that a change of symbol keeps the size.
            width: 16
            horizontalAlignment: Text.AlignHCenter
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.glyph(pill.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: 13
            color: pill.textColor
        }
        Text {
            id: label
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            font.pixelSize: 13
            font.weight: Font.Medium
            color: pill.textColor
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: pill.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
