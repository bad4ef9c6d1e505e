import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// A pop-up menu over `options` ({value, title}) showing the entry whose value is `value`.
ComboBox {
    id: picker

    property var options: []
    property var value
    signal picked(var value)

    function indexOf(v) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === v) return i
        }
        return -1
    }

    implicitWidth: 150
    height: 24
    // Room for the text beside the arrow, also in the narrow time pickers.
    leftPadding: 8
    rightPadding: 20
    font.pixelSize: 12
    model: options
    textRole: "title"
    currentIndex: indexOf(value)
    displayText: currentIndex >= 0 ? options[currentIndex].title : ""
    onActivated: (index) => picker.picked(options[index].value)

    background: Rectangle {
        radius: 6
        color: Ui.controlBackground
        border.width: 1
        border.color: Ui.alpha(Ui.primary, picker.pressed ? 0.2 : 0.12)
    }
    contentItem: Text {
        text: picker.displayText
        font: picker.font
        color: Ui.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // A glyph rather than the style's image, as in the panel.
    indicator: Text {
        x: picker.width - width - 5
        anchors.verticalCenter: parent.verticalCenter
        text: "\ue5d7"
        font.family: Ui.iconFamily
        font.pixelSize: 16
        color: Ui.secondary
    }
    popup.background: Rectangle {
        radius: 6
        color: Ui.controlBackground
        border.width: 1
        border.color: Ui.alpha(Ui.primary, 0.12)
    }
}
