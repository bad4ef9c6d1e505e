import QtQuick
import Davezor.Ui

// The three system-wide shortcuts.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var keys: settings.view.hotKeys

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "全局快捷键"
        ToggleRow {
            objectName: "shortcutsEnabled"
            title: "启用全局快捷键"
            subtitle: "X11 下直接生效；Wayland 下需要桌面支持全局快捷键"
            checked: section.c.shortcutsEnabled
            onToggled: (on) => section.settings.set("shortcutsEnabled", on)
        }
        RowDivider {}
        Repeater {
            model: section.keys.rows
            Item {
                id: shortcut
                required property var modelData
                objectName: "shortcut"
                width: parent.width
                height: 22
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + " " + modelData.keys
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: shortcut.modelData.title
                    font.pixelSize: 13
                    color: Ui.primary
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: keys.implicitWidth + 18
                    height: keys.implicitHeight + 6
                    radius: 6
                    color: Ui.alpha(Ui.primary, 0.07)
                    Text {
                        id: keys
                        objectName: "keys"
                        anchors.centerIn: parent
                        text: shortcut.modelData.keys
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Ui.primary
                    }
                }
            }
        }
    }

    // GNOME: the three actions as its own custom shortcuts, added and removed on request.
    Card {
        objectName: "desktopShortcuts"
        title: "GNOME 快捷键"
        visible: section.c.shortcutsEnabled && section.keys.desktop.offered
        Text {
            objectName: "desktopShortcutsNote"
            width: parent.width
            text: Ui.phrases(section.keys.desktop.note)
            font.pixelSize: 12
            color: Ui.secondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "desktopShortcutsFailure"
            visible: text !== ""
            width: parent.width
            text: Ui.phrases(section.keys.desktop.failure)
            font.pixelSize: 12
            color: Ui.red
            wrapMode: Text.Wrap
        }
        SmallButton {
            objectName: "desktopShortcutsButton"
            enabled: !section.keys.desktop.busy
            title: Ui.t(section.keys.desktop.installed ? "移除 GNOME 快捷键" : "添加为 GNOME 快捷键")
            onActivated: section.keys.desktop.installed ? section.settings.removeDesktopShortcuts()
                                                        : section.settings.addDesktopShortcuts()
        }
    }

    // The desktop bound nothing (or no desktop facility exists): how to bind the commands
    // in its own keyboard settings.
    Card {
        objectName: "bindYourself"
        title: "在桌面设置里绑定"
        visible: section.c.shortcutsEnabled && section.keys.needsBinding
        Text {
            objectName: "bindNote"
            width: parent.width
            text: Ui.phrases(section.keys.note)
            font.pixelSize: 12
            color: Ui.secondary
            wrapMode: Text.Wrap
        }
        Repeater {
            model: section.keys.rows
            Item {
                id: command
                required property var modelData
                objectName: "command"
                visible: !command.modelData.bound
                width: parent.width
                height: visible ? 22 : 0
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: command.modelData.title
                    font.pixelSize: 13
                    color: Ui.primary
                }
                TextEdit {
                    objectName: "commandText"
                    Accessible.role: Accessible.EditableText
                    Accessible.name: command.modelData.title
                    Accessible.readOnly: true
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: command.modelData.command
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Ui.primary
                }
            }
        }
    }

    Card {
        title: "说明"
        Text {
            width: parent.width
            text: Ui.phrases(Ui.t("快捷键在任意应用里都生效。若与其它软件冲突，可以在这里整体关闭，改用托盘面板操作。"))
            font.pixelSize: 12
            color: Ui.secondary
            wrapMode: Text.Wrap
        }
    }
}
