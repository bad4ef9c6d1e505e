import QtQuick
import Davezor.Ui
import QtQuick.Shapes

// A small clock face that turns from the calm to the hot colour as the break comes near;
// in the last quarter a ring swells out of it once every 1.1 s.
Item {
    id: dial

    property real urgency: 0
    property color calm: "#4D8CFF"
    property color hot: "#FF5985"
    property real size: 58
    property int tickCount: 12
    property bool pulsing: false

    readonly property real u: Math.min(Math.max(urgency, 0), 1)
    readonly property color tone: Ui.mix(calm, hot, u)
    readonly property bool urgent: u >= 0.75

    width: size
    height: size

    function updatePulse() {
        pulsing = urgent
    }
    onUrgentChanged: updatePulse()
    Component.onCompleted: updatePulse()

    SoftShadow {
        anchors.fill: parent
        cornerRadius: dial.size / 2
        offsetY: dial.size * 0.03
        blur: dial.size * 0.13 * 2
        color: Qt.rgba(dial.tone.r, dial.tone.g, dial.tone.b, 0.4)
    }

    // The pulse ring.
    Rectangle {
        id: pulseRing
        visible: dial.urgent
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1.6
        border.color: Qt.rgba(dial.tone.r, dial.tone.g, dial.tone.b, 0.6)
        scale: 1
        opacity: 0.9

        ParallelAnimation {
            running: dial.pulsing && !Ui.reducedMotion
            loops: Animation.Infinite
            NumberAnimation { target: pulseRing; property: "scale"; from: 1; to: 1.5; duration: 1100; easing.type: Easing.OutQuad }
            NumberAnimation { target: pulseRing; property: "opacity"; from: 0.9; to: 0; duration: 1100; easing.type: Easing.OutQuad }
        }
        ParallelAnimation {
            running: !dial.pulsing || Ui.reducedMotion
            NumberAnimation { target: pulseRing; property: "scale"; to: 1; duration: 200; easing.type: Easing.OutQuad }
            NumberAnimation { target: pulseRing; property: "opacity"; to: 0.9; duration: 200; easing.type: Easing.OutQuad }
        }
    }

    // The disc: a diagonal gradient and a soft highlight towards the top left.
    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: dial.size; y2: dial.size
                GradientStop { position: 0; color: Ui.mix(dial.tone, "white", 0.2) }
                GradientStop { position: 1; color: Ui.mix(dial.tone, "black", 0.24) }
            }
            PathAngleArc {
                centerX: dial.size / 2; centerY: dial.size / 2
                radiusX: dial.size / 2; radiusY: dial.size / 2
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: dial.size * 0.32; centerY: dial.size * 0.26
                focalX: centerX; focalY: centerY
                centerRadius: dial.size * 0.62
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.34) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
            }
            PathAngleArc {
                centerX: dial.size / 2; centerY: dial.size / 2
                radiusX: dial.size / 2; radiusY: dial.size / 2
                startAngle: 0; sweepAngle: 360
            }
        }
    }

    // Ticks, the first at the top.
    Repeater {
        model: dial.tickCount
        Rectangle {
            required property int index
            x: dial.size / 2 - 0.75
            y: dial.size / 2 - dial.size * 0.415
            width: 1.5
            height: dial.size * (0.415 - 0.335)
            radius: 0.75
            antialiasing: true
            color: Qt.rgba(1, 1, 1, 0.45)
            transform: Rotation {
                origin.x: 0.75
                origin.y: dial.size * 0.415
                angle: index / dial.tickCount * 360
            }
        }
    }

    // The hand, a full turn over the lead time.
    Rectangle {
        x: dial.size / 2 - 1.2
        y: dial.size / 2 - dial.size * 0.3
        width: 2.4
        height: dial.size * 0.3
        radius: 1.2
        antialiasing: true
        color: Qt.rgba(1, 1, 1, 0.96)
        transform: Rotation {
            origin.x: 1.2
            origin.y: dial.size * 0.3
            angle: dial.u * 360
            Behavior on angle { enabled: !Ui.reducedMotion; NumberAnimation { duration: 500; easing.type: Easing.Linear } }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: dial.size * 0.08
        height: width
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.96)
    }
}
