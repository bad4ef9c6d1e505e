import QtQuick
import Davezor.Ui

// A blurred shadow of a rounded rectangle, built from a few widening translucent layers
// (no shader needed). Place it behind the shape it belongs to, filling the same area.
// The window around it needs a transparent margin of at least `reach` on each side, or the
// shadow ends in a straight edge where the window does.
Item {
    id: shadow
    objectName: "shadow"

    property color color: Qt.rgba(0, 0, 0, 0.25)
    property real blur: 16
    property real cornerRadius: 0
    property real offsetY: 0
    readonly property int layers: 6
    // How far the widest layer reaches past the shape: sideways, above and below.
    readonly property real reachSide: blur / 2
    readonly property real reachTop: Math.max(0, blur / 2 - offsetY)
    readonly property real reachBottom: blur / 2 + Math.max(0, offsetY)

    Accessible.ignored: true

    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.layers
            x: -spread / 2
            y: shadow.offsetY - spread / 2
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.cornerRadius + spread / 2
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           shadow.color.a / shadow.layers)
        }
    }
}
