import QtQuick
import Davezor.Ui

// A number of seconds edited as hours, minutes and seconds boxes. The arithmetic is the
// model's; a box commits when the user presses Return or leaves it.
Row {
    id: fields

    required property QtObject editor
    property int seconds
    property int lower
    property int upper
    property bool allowsSeconds
    signal commit(int seconds)

    readonly property var shown: editor.durationFields(seconds, lower, upper, allowsSeconds)

    spacing: 4

    component Box: Rectangle {
        id: box
        property string kind
        property string unit
        property int number
        implicitWidth: input.width + unitText.implicitWidth + 17
        implicitHeight: 24
        radius: 6
        color: Ui.alpha(Ui.primary, 0.06)
        border.width: input.activeFocus ? 1.6 : 1
        border.color: input.activeFocus ? Ui.alpha(Ui.accent, 0.85) : Ui.alpha(Ui.primary, 0.1)
        Behavior on border.width { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        function send() {
            const entered = parseInt(input.text, 10)
            if (!isNaN(entered)) {
                const next = fields.editor.editDuration(fields.seconds, fields.lower, fields.upper,
                                                        box.kind, entered)
                if (next !== undefined && next !== null) fields.commit(next)
            }
            input.text = Qt.binding(() => String(box.number))
        }

        TextInput {
            id: input
            objectName: box.kind
            x: 7
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            text: String(box.number)
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Ui.primary
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            validator: RegularExpressionValidator { regularExpression: /-?[0-9]{0,6}/ }
            onEditingFinished: box.send()
            onActiveFocusChanged: if (activeFocus) selectAll()
        }
        Text {
            id: unitText
            anchors.left: input.right
            anchors.leftMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.t(box.unit)
            font.pixelSize: 11
            color: Ui.secondary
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
