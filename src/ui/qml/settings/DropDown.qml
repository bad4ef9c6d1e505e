import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// A drop-down drawn on the app's palette in light and dark: the closed box, a rounded list
// as wide as its longest entry, compact rows with the current one ticked.
ComboBox {
    id: box

    // The row's title, for screen readers; the shown entry is read as the description.
    property string accessibleName

    Accessible.name: accessibleName.length > 0 ? accessibleName : displayText
    Accessible.description: displayText
    // Left/Right step through the entries as Up/Down do.
    Keys.onLeftPressed: decrementCurrentIndex()
    Keys.onRightPressed: incrementCurrentIndex()

    // The text of entry `i` of the model (strings, or objects read through textRole).
    function entryText(i) {
        const entries = box.model
        if (!entries || i < 0 || i >= entries.length) return ""
        return box.textRole ? String(entries[i][box.textRole]) : String(entries[i])
    }
    // The widest entry in the box's font.
    readonly property real widestEntry: {
        let widest = 0
        const count = box.model ? box.model.length : 0
        for (let i = 0; i < count; ++i) widest = Math.max(widest, metrics.advanceWidth(entryText(i)))
        return Math.ceil(widest)
    }

    FontMetrics {
        id: metrics
        font: box.font
    }

    implicitWidth: widestEntry + leftPadding + rightPadding
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 22
    font.pixelSize: 12

    background: Rectangle {
        radius: 6
        color: Ui.controlBackground
        border.width: box.visualFocus ? 1.6 : 1
        border.color: box.visualFocus ? Ui.alpha(Ui.accent, 0.85)
                                      : Ui.alpha(Ui.primary, box.pressed || box.hovered ? 0.22 : 0.13)
    }
    contentItem: Text {
        text: box.displayText
        font: box.font
        color: Ui.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // A glyph rather than the style's image: nothing for the pixmap cache to keep.
    indicator: Text {
        Accessible.ignored: true
        x: box.width - width - 5
        anchors.verticalCenter: parent.verticalCenter
        text: "\ue5d7"
        font.family: Ui.iconFamily
        font.pixelSize: 16
        color: Ui.secondary
    }

    delegate: ItemDelegate {
        id: row
        required property int index
        objectName: "dropDownRow"
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 26
        padding: 0
        leftPadding: 24
        rightPadding: 10
        highlighted: box.highlightedIndex === index
        text: box.entryText(index)
        font: box.font
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: index === box.currentIndex
        contentItem: Text {
            text: row.text
            font: row.font
            color: Ui.primary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Text {
            Accessible.ignored: true
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: row.index === box.currentIndex
            text: Ui.glyph("checkmark")
            font.family: Ui.iconFamily
            font.pixelSize: 13
            color: Ui.accent
        }
        background: Rectangle {
            radius: 5
            color: row.highlighted ? Ui.alpha(Ui.accent, Ui.dark ? 0.3 : 0.14) : "transparent"
        }
    }

    popup: Popup {
        y: box.height + 3
        width: Math.max(box.width, box.widestEntry + 24 + 10 + 8)
        implicitHeight: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
        padding: 4
        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 8
            color: Ui.controlBackground
            border.width: 1
            border.color: Ui.alpha(Ui.primary, 0.14)
        }
    }
}
