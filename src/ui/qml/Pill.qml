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

    activeFocusOnTab: enabled && visible
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    Keys.onLeftPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onRightPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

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
    Behavior on color { enabled: !Ui.reducedMotion; ColorAnimation { duration: 120 } }
    Behavior on scale { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    // Measures the reserved titles (transparent, so the column still lays them out).
    Column {
        id: reserve
        opacity: 0
        Accessible.ignored: true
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
            Accessible.ignored: true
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
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            font.pixelSize: 13
            font.weight: Font.Medium
            color: pill.textColor
        }
    }

    // The keyboard ring: white on the break screen's dark or colourful background.
    Rectangle {
        x: -3
        y: -3
        width: pill.width + 6
        height: pill.height + 6
        radius: height / 2
        visible: pill.activeFocus
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.95)
        Accessible.ignored: true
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
