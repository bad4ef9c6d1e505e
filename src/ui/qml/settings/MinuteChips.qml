import QtQuick
import Davezor.Ui

// A chip per candidate number of minutes, lit when the number is in `selected`.
Row {
    id: chips

    property var candidates: []
    property var selected: []
    signal toggled(int minutes)

    spacing: 6

    Repeater {
        model: chips.candidates
        Rectangle {
            id: chip
            required property int modelData
            readonly property bool on: chips.selected.indexOf(modelData) >= 0
            objectName: "chip"
            property string title: label.text
            signal activated()
            onActivated: chips.toggled(modelData)
            width: label.implicitWidth + 18
            height: label.implicitHeight + 8
            radius: height / 2
            color: on ? Ui.alpha(Ui.accent, 0.18) : Ui.alpha(Ui.primary, 0.06)
            Text {
                id: label
                anchors.centerIn: parent
                text: Ui.tf("%@分", [String(chip.modelData)])
                font.pixelSize: 11
                font.weight: Font.Medium
                color: chip.on ? Ui.accent : Ui.secondary
            }
            TapHandler { onTapped: chip.activated() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
