import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// The settings window: the sections in a sidebar, the chosen one as a column of cards.
Rectangle {
    id: window

    required property QtObject settings

    implicitWidth: 780
    implicitHeight: 600
    color: Ui.windowBackground

    readonly property var current: {
        const list = settings.sections
        for (let i = 0; i < list.length; ++i) {
            if (list[i].id === settings.section) return list[i]
        }
        return list[0]
    }

    // Index of the section in the sidebar; Up/Down there move to the next one.
    function chooseSection(offset) {
        const list = settings.sections
        let at = 0
        for (let i = 0; i < list.length; ++i) {
            if (list[i].id === settings.section) at = i
        }
        const next = Math.max(0, Math.min(list.length - 1, at + offset))
        settings.section = list[next].id
        const entry = sidebarEntries.itemAt(next)
        if (entry) entry.forceActiveFocus(Qt.TabFocusReason)
    }

    // A control reached with Tab below or above the visible part of the pane is scrolled
    // into view.
    function reveal(item) {
        if (!item || !pane.contentItem) return
        let ancestor = item
        while (ancestor && ancestor !== column) ancestor = ancestor.parent
        if (!ancestor) return
        const top = item.mapToItem(pane.contentItem, 0, 0).y
        const bottom = top + item.height
        if (top - 12 < pane.contentY) {
            pane.contentY = Math.max(0, top - 12)
        } else if (bottom + 12 > pane.contentY + pane.height) {
            pane.contentY = Math.min(pane.contentHeight - pane.height, bottom + 12 - pane.height)
        }
    }
    Connections {
        target: window.Window.window
        function onActiveFocusItemChanged() { window.reveal(window.Window.activeFocusItem) }
    }

    Row {
        anchors.fill: parent

        // The sidebar.
        Rectangle {
            id: sidebar
            width: 198
            height: parent.height
            color: Ui.alpha(Ui.primary, 0.03)
            Column {
                x: 10
                y: 10
                width: 178
                spacing: 2
                Accessible.role: Accessible.PageTabList
                Accessible.name: Ui.t("设置")
                Repeater {
                    id: sidebarEntries
                    model: window.settings.sections
                    Item {
                        id: entry
                        required property var modelData
                        readonly property bool selected: modelData.id === window.settings.section
                        objectName: "sidebar_" + modelData.id
                        signal activated()
                        onActivated: window.settings.section = modelData.id
                        width: parent.width
                        // A title too long for one line (Spanish, French) takes two.
                        height: Math.max(29, label.height + 10)
                        // One Tab stop for the sidebar, at the chosen section.
                        activeFocusOnTab: selected
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.title
                        Accessible.description: modelData.subtitle || ""
                        Accessible.selectable: true
                        Accessible.selected: selected
                        Accessible.onPressAction: activated()
                        Keys.onSpacePressed: activated()
                        Keys.onReturnPressed: activated()
                        Keys.onEnterPressed: activated()
                        Keys.onUpPressed: window.chooseSection(-1)
                        Keys.onDownPressed: window.chooseSection(1)
                        FocusRing { cornerRadius: 7; gap: 1 }
                        Rectangle {
                            anchors.fill: parent
                            radius: 7
                            color: entry.selected ? Ui.alpha(Ui.accent, 0.15)
                                                  : Ui.alpha(Ui.primary, hover.hovered ? 0.04 : 0)
                        }
                        Text {
                            id: glyph
                            x: 10
                            width: 17
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignHCenter
                            Accessible.ignored: true
                            text: Ui.glyph(entry.modelData.symbol)
                            font.family: Ui.iconFamily
                            font.pixelSize: 15
                            color: entry.selected ? Ui.accent : Ui.primary
                        }
                        // At the body size, never shortened: a long title wraps into lines
                        // of even length.
                        Text {
                            id: label
                            objectName: "sidebarTitle"
                            Accessible.ignored: true
                            anchors.left: glyph.right
                            anchors.leftMargin: 9
                            anchors.verticalCenter: parent.verticalCenter
                            width: Ui.balancedWidth(entry.modelData.title, font, entry.width - 46)
                            text: entry.modelData.title
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            color: entry.selected ? Ui.accentText : Ui.primary
                        }
                        TapHandler { onTapped: entry.activated() }
                        HoverHandler { id: hover }
                    }
                }
            }
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Ui.alpha(Ui.primary, 0.1)
        }

        // The pane.
        Flickable {
            id: pane
            objectName: "pane"
            width: parent.width - sidebar.width - 1
            height: parent.height
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 44
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                Accessible.name: window.current.title
            }

            Connections {
                target: window.settings
                function onSectionChanged() { pane.contentY = 0 }
            }

            Column {
                id: column
                x: 22
                y: 22
                width: pane.width - 44
                spacing: 16

                Column {
                    spacing: 3
                    bottomPadding: 2
                    Text {
                        objectName: "headerTitle"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        text: window.current.title
                        font.pixelSize: 19
                        font.weight: Font.DemiBold
                        color: Ui.primary
                    }
                    Text {
                        objectName: "headerSubtitle"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        text: window.current.subtitle
                        font.pixelSize: 12
                        color: Ui.secondary
                    }
                }

                Loader {
                    id: detail
                    objectName: "detail"
                    width: parent.width
                    sourceComponent: {
                        switch (window.settings.section) {
                        case "rhythm": return rhythm
                        case "behavior": return behavior
                        case "reminder": return reminder
                        case "sound": return sound
                        case "appearance": return appearance
                        case "smartPause": return smartPause
                        case "wellness": return wellness
                        case "shortcuts": return shortcuts
                        case "automation": return automation
                        case "stats": return stats
                        case "about": return about
                        default: return general
                        }
                    }
                }
            }
        }
    }

    Component { id: general; SettingsGeneral { settings: window.settings } }
    Component { id: rhythm; SettingsRhythm { settings: window.settings } }
    Component { id: behavior; SettingsBehavior { settings: window.settings } }
    Component { id: reminder; SettingsReminder { settings: window.settings } }
    Component { id: sound; SettingsSound { settings: window.settings } }
    Component { id: appearance; SettingsAppearance { settings: window.settings } }
    Component { id: smartPause; SettingsSmartPause { settings: window.settings } }
    Component { id: wellness; SettingsWellness { settings: window.settings } }
    Component { id: shortcuts; SettingsShortcuts { settings: window.settings } }
    Component { id: automation; SettingsAutomation { settings: window.settings } }
    Component { id: stats; SettingsStats { settings: window.settings } }
    Component { id: about; SettingsAbout { settings: window.settings } }
}
