import QtQuick
import Davezor.Ui

// One choice out of a few, every case visible: `options` are {value, title} in case order.
// Each segment is as wide as its title; when the titles need more than `maximumWidth`
// (long translations) the same choice is offered as a drop-down instead of squeezing them.
Item {
    id: picker

    property var options: []
    property string value
    // The row's title, for screen readers.
    property string accessibleName
    property string accessibleDescription
    signal picked(string value)

    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription

    // Left/Right from a segment: the neighbouring choice, and the focus goes with it.
    function step(from, direction) {
        const next = from + direction
        if (next < 0 || next >= options.length) return
        picker.picked(options[next].value)
        const item = segments.itemAt(next)
        if (item) item.forceActiveFocus(Qt.TabFocusReason)
    }

    // The least width (segments share what is left over) and the most it may take.
    property real minimumWidth: 0
    property real maximumWidth: 300

    readonly property real segmentPadding: 20
    readonly property real naturalWidth: {
        let sum = 4
        for (let i = 0; i < options.length; ++i) {
            sum += Math.ceil(metrics.advanceWidth(options[i].title)) + segmentPadding
        }
        return sum
    }
    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value) return i
        }
        return -1
    }
    readonly property bool asDropDown: naturalWidth > maximumWidth
    // What each segment gets beyond its title when the picker is wider than they need.
    readonly property real extra: options.length > 0
                                  ? Math.max(0, width - naturalWidth) / options.length : 0

    FontMetrics {
        id: metrics
        font.pixelSize: 12
        font.weight: Font.Medium
    }

    implicitWidth: asDropDown ? Math.min(maximumWidth, Math.max(minimumWidth, menu.implicitWidth))
                              : Math.max(minimumWidth, naturalWidth)
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight

    DropDown {
        id: menu
        objectName: "segmentMenu"
        visible: picker.asDropDown
        Accessible.ignored: !picker.asDropDown
        anchors.fill: parent
        model: picker.options
        textRole: "title"
        accessibleName: picker.accessibleName
        currentIndex: {
            for (let i = 0; i < picker.options.length; ++i) {
                if (picker.options[i].value === picker.value) return i
            }
            return -1
        }
        onActivated: (index) => picker.picked(picker.options[index].value)
    }

    Rectangle {
        visible: !picker.asDropDown
        anchors.fill: parent
        radius: 7
        color: Ui.alpha(Ui.primary, 0.06)
        border.width: 1
        border.color: Ui.alpha(Ui.primary, 0.05)

        Row {
            anchors.fill: parent
            anchors.margins: 2
            Repeater {
                id: segments
                model: picker.asDropDown ? [] : picker.options
                Item {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.value === picker.value
                    objectName: "segment"
                    property string title: modelData.title
                    signal activated()
                    onActivated: picker.picked(modelData.value)
                    // One Tab stop per picker, at the chosen segment (or the first one).
                    activeFocusOnTab: selected || (index === 0 && picker.selectedIndex < 0)
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: title
                    Accessible.description: picker.accessibleName
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: activated()
                    Accessible.onToggleAction: activated()
                    Keys.onSpacePressed: activated()
                    Keys.onReturnPressed: activated()
                    Keys.onEnterPressed: activated()
                    Keys.onLeftPressed: picker.step(index, -1)
                    Keys.onRightPressed: picker.step(index, 1)
                    Keys.onUpPressed: picker.step(index, -1)
                    Keys.onDownPressed: picker.step(index, 1)
                    width: Math.ceil(metrics.advanceWidth(title)) + picker.segmentPadding
                           + picker.extra
                    height: parent.height
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        visible: segment.selected
                        color: Ui.controlBackground
                        border.width: 0.5
                        border.color: Ui.alpha(Ui.primary, 0.12)
                    }
                    Rectangle {
                        // The separator between two unselected segments.
                        visible: segment.index > 0 && !segment.selected
                                 && picker.options[segment.index - 1].value !== picker.value
                        width: 1
                        height: parent.height - 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: Ui.alpha(Ui.primary, 0.12)
                    }
                    Text {
                        objectName: "segmentTitle"
                        anchors.centerIn: parent
                        text: segment.title
                        font.pixelSize: 12
                        // Medium for all, so the selection does not change the width.
                        font.weight: Font.Medium
                        color: segment.selected ? Ui.primary : Ui.secondary
                    }
                    TapHandler { onTapped: segment.activated() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    FocusRing { cornerRadius: 5; gap: 1 }
                }
            }
        }
    }
}
