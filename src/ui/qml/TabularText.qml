import QtQuick

// A line of text whose digits each sit in a cell as wide as the font's widest digit, so a
// ticking clock or count keeps its width and its digits stay put whatever the font (Qt 6.4
// cannot ask a font for tabular figures). The text between digits is laid out as usual.
Row {
    id: root

    property string text
    property color color: "black"
    property font font
    // What a screen reader reads: the whole line as one text (by default the text itself),
    // rather than its pieces.
    property string accessibleName: text

    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName

    FontMetrics { id: metrics; font: root.font }

    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d) widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return Math.ceil(widest)
    }
    // Each digit on its own, the text between them in one piece.
    readonly property var runs: {
        const out = []
        let other = ""
        for (const ch of root.text) {
            if (ch >= "0" && ch <= "9") {
                if (other !== "") out.push(other)
                other = ""
                out.push(ch)
            } else {
                other += ch
            }
        }
        if (other !== "") out.push(other)
        return out
    }

    // A count, not the list itself: while the shape stays, the pieces are only retitled.
    Repeater {
        model: root.runs.length
        Text {
            required property int index
            readonly property string piece: root.runs[index] ?? ""
            readonly property bool digit: piece.length === 1 && piece >= "0" && piece <= "9"
            width: digit ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
            text: piece
            font: root.font
            color: root.color
        }
    }
}
