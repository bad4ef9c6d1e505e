import QtQuick
import Davezor.Ui

// A capsule button of the break screen: filled white, or a thin white outline.
Rectangle {
    id: pill

    property string symbol
    property string title
    property bool filled: false
    signal clicked()

    readonly property color textColor: filled ? Qt.rgba(0, 0, 0, 0.85) : Qt.rgba(1, 1, 1, 0.9)

    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: filled ? Qt.rgba(1, 1, 1, 0.93) : Qt.rgba(1, 1, 1, 0.12)
    border.width: filled ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, 0.18)
    opacity: enabled ? 1 : 0.5

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            visible: pill.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.glyph(pill.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: 13
            color: pill.textColor
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            font.pixelSize: 13
            font.weight: Font.Medium
            color: pill.textColor
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: pill.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
