import QtQuick
import Davezor.Ui
import QtQuick.Shapes

// A ring filled clockwise from the top as far as `progress` (0...1) goes.
Item {
    id: ring

    property real progress: 0
    property real lineWidth: 4
    property color tint: Ui.accent
    property real trackOpacity: 0.12
    property bool animated: false

    property real shown: Math.min(Math.max(progress, 0.0001), 1)
    Behavior on shown {
        enabled: ring.animated && !Ui.reducedMotion
        NumberAnimation { duration: 500; easing.type: Easing.Linear }
    }

    readonly property real radius: (Math.min(width, height) - lineWidth) / 2

    Shape {
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, ring.trackOpacity)
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.tint
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * ring.shown
            }
        }
    }
}
