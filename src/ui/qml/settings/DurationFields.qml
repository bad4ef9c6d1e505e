import QtQuick
import Davezor.Ui

// A number of seconds edited as hours, minutes and seconds boxes, each with its own arrows.
// The arithmetic is the model's; a box commits when the user presses Return or leaves it,
// and the arrows (or Up/Down in a box) step that box's unit.
Row {
    id: fields

    required property QtObject editor
    property int seconds
    property int lower
    property int upper
    property bool allowsSeconds
    // The row's step, used by the box whose unit it is.
    property int step: 1
    // The row's title, for screen readers.
    property string accessibleName
    signal commit(int seconds)
    // After a typed value: whether the box ended up showing something else than typed
    // (the value was brought into range).
    signal adjusted(bool changed)

    readonly property var shown: editor.durationFields(seconds, lower, upper, allowsSeconds)

    spacing: 6

    component Box: Rectangle {
        id: box
        property string kind
        property string unit
        property int number
        // What one arrow click adds or takes away.
        readonly property int delta: kind === "hours" ? 3600
                                   : kind === "minutes" ? (fields.step >= 60 && fields.step < 3600
                                                           ? fields.step : 60)
                                   : (fields.step < 60 ? fields.step : 1)
        implicitWidth: input.width + unitText.implicitWidth + 10 + 3 + arrows.width
        implicitHeight: 24
        radius: 6
        color: Ui.controlBackground
        border.width: input.activeFocus ? 1.6 : 1
        border.color: input.activeFocus ? Ui.alpha(Ui.accent, 0.85) : Ui.alpha(Ui.primary, 0.14)
        Behavior on border.width { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        function send() {
            const entered = parseInt(input.text, 10)
            if (!isNaN(entered)) {
                const next = fields.editor.editDuration(fields.seconds, fields.lower, fields.upper,
                                                        box.kind, entered)
                const total = (next !== undefined && next !== null) ? next : fields.seconds
                const after = fields.editor.durationFields(total, fields.lower, fields.upper,
                                                           fields.allowsSeconds)
                fields.adjusted(after[box.kind] !== entered)
                if (next !== undefined && next !== null) fields.commit(next)
            }
            input.text = Qt.binding(() => String(box.number))
        }
        function stepBy(direction) {
            const next = fields.editor.stepDuration(fields.seconds, fields.lower, fields.upper,
                                                    box.delta, direction)
            fields.adjusted(false)
            if (next !== undefined && next !== null) fields.commit(next)
        }

        TextInput {
            id: input
            objectName: box.kind
            x: 7
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(18, contentWidth)
            text: String(box.number)
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Ui.primary
            selectionColor: Ui.alpha(Ui.accent, 0.35)
            selectedTextColor: Ui.primary
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            validator: RegularExpressionValidator { regularExpression: /-?[0-9]{0,6}/ }
            onEditingFinished: box.send()
            onActiveFocusChanged: if (activeFocus) selectAll()
            Keys.onUpPressed: box.stepBy(1)
            Keys.onDownPressed: box.stepBy(-1)
            Accessible.role: Accessible.EditableText
            Accessible.name: fields.accessibleName.length > 0
                             ? fields.accessibleName + " (" + Ui.t(box.unit) + ")" : Ui.t(box.unit)
            Accessible.description: text + " " + Ui.t(box.unit)
        }
        Text {
            id: unitText
            Accessible.ignored: true
            anchors.left: input.right
            anchors.leftMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.t(box.unit)
            font.pixelSize: 11
            color: Ui.secondary
        }
        Stepper {
            id: arrows
            objectName: box.kind + "Stepper"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            inset: true
            onStepped: (direction) => box.stepBy(direction)
        }
    }

    Box {
        visible: fields.shown.showsHours
        kind: "hours"
        unit: "时"
        number: fields.shown.hours
    }
    Box {
        visible: fields.shown.showsMinutes
        kind: "minutes"
        unit: "分"
        number: fields.shown.minutes
    }
    Box {
        visible: fields.shown.showsSeconds
        kind: "seconds"
        unit: "秒"
        number: fields.shown.seconds
    }
}
