import QtQuick
import Davezor.Ui

// The capsule beside the pointer with the time left.
Rectangle {
    id: root

    required property FloatingCountdownModel model
    // Set where the desktop cannot show transparency: no translucent fill.
    property bool opaque: false
    readonly property rect shapeRect: Qt.rect(0, 0, width, height)
    readonly property real shapeRadius: height / 2

    width: row.implicitWidth + 20
    height: row.implicitHeight + 12
    radius: height / 2
    color: opaque ? Qt.rgba(0.16, 0.16, 0.17, 1) : Qt.rgba(0, 0, 0, 0.74)
    border.width: 1
    border.color: Qt.rgba(model.urgencyColor.r, model.urgencyColor.g, model.urgencyColor.b, 0.35)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
            text: Ui.glyph(root.model.symbol)
            font.family: Ui.iconFamily
            font.pixelSize: 12
            color: root.model.symbolColor
        }
        TabularText {
            objectName: "clock"
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.clockText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "white"
        }
    }
}
