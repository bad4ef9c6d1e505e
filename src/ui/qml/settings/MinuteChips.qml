import QtQuick
import Davezor.Ui

// A chip per candidate number of minutes, lit when the number is in `selected`.
Row {
    id: chips

    property var candidates: []
    property var selected: []
    // The row's title, for screen readers.
    property string accessibleName
    property string accessibleDescription
    signal toggled(int minutes)

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription

    function focusChip(i) {
        const item = repeater.itemAt(Math.max(0, Math.min(i, candidates.length - 1)))
        if (item) item.forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: 6

    Repeater {
        id: repeater
        model: chips.candidates
        Rectangle {
            id: chip
            required property int modelData
            required property int index
            readonly property bool on: chips.selected.indexOf(modelData) >= 0
            objectName: "chip"
            property string title: label.text
            signal activated()
            onActivated: chips.toggled(modelData)
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.name: title
            Accessible.description: chips.accessibleName
            Accessible.checkable: true
            Accessible.checked: on
            Accessible.onPressAction: activated()
            Accessible.onToggleAction: activated()
            Keys.onSpacePressed: activated()
            Keys.onReturnPressed: activated()
            Keys.onEnterPressed: activated()
            Keys.onLeftPressed: chips.focusChip(index - 1)
            Keys.onRightPressed: chips.focusChip(index + 1)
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
                color: chip.on ? Ui.accentText : Ui.secondary
            }
            TapHandler { onTapped: chip.activated() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing { cornerRadius: chip.radius }
        }
    }
}
