import QtQuick
import QtQuick.Shapes

// The edge of a rounded rectangle, `borderWidth` wide inside it, coloured by a vertical
// gradient from `topColor` to `bottomColor`. A Rectangle's border takes only one colour,
// so the edge is drawn as a ring: the outer rounded rectangle minus the inner one.
Shape {
    id: edge

    property real cornerRadius: 0
    property real borderWidth: 1
    property color topColor: "transparent"
    property color bottomColor: "transparent"

    readonly property real r: Math.min(cornerRadius, width / 2, height / 2)
    readonly property real b: borderWidth
    readonly property real ri: Math.max(0, r - b)

    // The curves' edges are smoothed by multisampling the layer.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillRule: ShapePath.OddEvenFill
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: 0; y2: edge.height
            GradientStop { position: 0; color: edge.topColor }
            GradientStop { position: 1; color: edge.bottomColor }
        }

        // Outer rounded rectangle, clockwise from the top edge.
        startX: edge.r; startY: 0
        PathLine { x: edge.width - edge.r; y: 0 }
        PathArc { x: edge.width; y: edge.r; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: edge.width; y: edge.height - edge.r }
        PathArc { x: edge.width - edge.r; y: edge.height; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: edge.r; y: edge.height }
        PathArc { x: 0; y: edge.height - edge.r; radiusX: edge.r; radiusY: edge.r }
        PathLine { x: 0; y: edge.r }
        PathArc { x: edge.r; y: 0; radiusX: edge.r; radiusY: edge.r }

        // Inner rounded rectangle, `borderWidth` in.
        PathMove { x: edge.b + edge.ri; y: edge.b }
        PathLine { x: edge.width - edge.b - edge.ri; y: edge.b }
        PathArc { x: edge.width - edge.b; y: edge.b + edge.ri; radiusX: edge.ri; radiusY: edge.ri }
        PathLine { x: edge.width - edge.b; y: edge.height - edge.b - edge.ri }
        PathArc {
            x: edge.width - edge.b - edge.ri; y: edge.height - edge.b
            radiusX: edge.ri; radiusY: edge.ri
        }
        PathLine { x: edge.b + edge.ri; y: edge.height - edge.b }
        PathArc { x: edge.b; y: edge.height - edge.b - edge.ri; radiusX: edge.ri; radiusY: edge.ri }
        PathLine { x: edge.b; y: edge.b + edge.ri }
        PathArc { x: edge.b + edge.ri; y: edge.b; radiusX: edge.ri; radiusY: edge.ri }
    }
}
