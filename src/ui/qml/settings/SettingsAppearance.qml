import QtQuick
import QtQuick.Controls.Basic
import Davezor.Ui

// The colour theme, the break screen's background and its messages.
Column {
    id: section

    required property QtObject settings
    readonly property var c: settings.config
    readonly property var v: settings.view

    width: parent ? parent.width : 0
    spacing: 16

    // Columns at least 84 wide filling the row, 10 apart.
    component Tiles: Grid {
        id: grid
        width: parent ? parent.width : 0
        columns: Math.max(1, Math.floor((width + 10) / 94))
        readonly property real tileWidth: (width - (columns - 1) * 10) / columns
        columnSpacing: 10
        rowSpacing: 10
    }

    Card {
        title: "主题配色"
        Note { key: "轻唤卡片、浮动倒计时和全屏休息界面共用这一套配色，改完立刻生效。" }
        Tiles {
            id: themes
            Repeater {
                model: section.v.themes
                ThemeSwatch {
                    required property var modelData
                    objectName: "theme_" + modelData.id
                    width: themes.tileWidth
                    name: modelData.name
                    calm: modelData.calm
                    hot: modelData.hot
                    breakAccent: modelData.breakAccent
                    selected: modelData.selected
                    onActivated: section.settings.chooseTheme(modelData.id)
                }
            }
        }
        RowDivider { visible: wells.visible }
        Row {
            id: wells
            objectName: "colorWells"
            visible: section.c.themeID === "custom"
            spacing: 16
            Repeater {
                model: [
                    { field: "customThemeCalm", label: "还早时" },
                    { field: "customThemeHot", label: "马上开始时" },
                    { field: "customThemeBreakAccent", label: "休息界面" }
                ]
                Row {
                    id: well
                    required property var modelData
                    objectName: "well_" + modelData.field
                    property color shown: section.v[modelData.field]
                    signal activated()
                    onActivated: section.settings.pickThemeColor(modelData.field)
                    spacing: 6
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: Ui.t(modelData.label)
                    Accessible.description: String(well.shown)
                    Accessible.onPressAction: activated()
                    Keys.onSpacePressed: activated()
                    Keys.onReturnPressed: activated()
                    Keys.onEnterPressed: activated()
                    FocusRing { cornerRadius: 5 }
                    Text {
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: Ui.t(well.modelData.label)
                        font.pixelSize: 12
                        color: Ui.primary
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 22
                        radius: 5
                        color: Ui.controlBackground
                        border.width: 1
                        border.color: Ui.alpha(Ui.primary, 0.18)
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 3
                            radius: 3
                            color: well.shown
                        }
                        TapHandler { onTapped: well.activated() }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
    }

    Card {
        title: "背景"
        LabeledPicker {
            title: "类型"
            SegmentedPicker {
                objectName: "backgroundKind"
                minimumWidth: 160
                options: section.settings.options.backgroundKind
                value: section.c.backgroundKind
                onPicked: (value) => section.settings.set("backgroundKind", value)
            }
        }
        // Between the type and what it offers: the gradients or the picture.
        RowDivider {
            objectName: "backgroundDivider"
            visible: section.c.backgroundKind === "gradient" || section.c.backgroundKind === "image"
        }
        Tiles {
            id: gradients
            objectName: "gradients"
            visible: section.c.backgroundKind === "gradient"
            Repeater {
                model: section.v.gradients
                Column {
                    id: preset
                    required property var modelData
                    objectName: "gradient_" + modelData.id
                    signal activated()
                    onActivated: section.settings.chooseGradient(modelData.id)
                    width: gradients.tileWidth
                    spacing: 5
                    activeFocusOnTab: true
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.name
                    Accessible.checkable: true
                    Accessible.checked: modelData.selected
                    Accessible.onPressAction: activated()
                    Accessible.onToggleAction: activated()
                    Keys.onSpacePressed: activated()
                    Keys.onReturnPressed: activated()
                    Keys.onEnterPressed: activated()
                    FocusRing { cornerRadius: 8 }
                    Rectangle {
                        width: parent.width
                        height: 44
                        radius: 8
                        // Top-leading to bottom-trailing.
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: preset.modelData.colors[0] }
                            GradientStop {
                                position: 0.5
                                color: preset.modelData.colors[Math.floor((preset.modelData.colors.length - 1) / 2)]
                            }
                            GradientStop {
                                position: 1
                                color: preset.modelData.colors[preset.modelData.colors.length - 1]
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: "transparent"
                            border.width: preset.modelData.selected ? 2 : 1
                            border.color: preset.modelData.selected ? Ui.accent
                                                                   : Ui.alpha(Ui.primary, 0.1)
                        }
                        TapHandler { onTapped: preset.activated() }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                    Text {
                        Accessible.ignored: true
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: preset.modelData.name
                        font.pixelSize: 10
                        color: preset.modelData.selected ? Ui.accentText : Ui.secondary
                    }
                }
            }
        }
        Row {
            objectName: "imagePicker"
            visible: section.c.backgroundKind === "image"
            spacing: 14
            Rectangle {
                objectName: "thumbnail"
                width: 132
                height: 76
                radius: 8
                color: Ui.alpha(Ui.primary, 0.05)
                clip: true
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: section.v.imageUrl
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 264
                    asynchronous: true
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: "transparent"
                    border.width: picture.visible ? 1 : 0
                    border.color: Ui.alpha(Ui.primary, 0.1)
                }
                Text {
                    Accessible.ignored: true
                    visible: !picture.visible
                    anchors.centerIn: parent
                    text: Ui.glyph("photo")
                    font.family: Ui.iconFamily
                    font.pixelSize: 22
                    color: Ui.secondary
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "imageName"
                    width: Math.min(implicitWidth, 300)
                    text: section.v.imageName.length > 0 ? section.v.imageName : Ui.t("还没有选择图片")
                    font.pixelSize: 12
                    elide: Text.ElideMiddle
                    color: section.v.imageName.length > 0 ? Ui.primary : Ui.secondary
                }
                Row {
                    spacing: 8
                    SmallButton {
                        objectName: "chooseImage"
                        title: Ui.t("选择图片…")
                        onActivated: section.settings.chooseBackgroundImage()
                    }
                    SmallButton {
                        objectName: "clearImage"
                        visible: section.c.customImagePath !== undefined
                        title: Ui.t("清除")
                        onActivated: section.settings.set("customImagePath", null)
                    }
                }
            }
        }
        RowDivider { visible: section.c.backgroundKind === "image" }
        Item {
            objectName: "dimmingRow"
            visible: section.c.backgroundKind === "image"
            width: parent.width
            height: 24
            Text {
                id: dimLabel
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.t("压暗程度")
                font.pixelSize: 13
                color: Ui.primary
            }
            Slider {
                id: slider
                objectName: "imageDimming"
                anchors.left: dimLabel.right
                anchors.leftMargin: 12
                anchors.right: percent.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 0.8
                value: section.c.imageDimming
                Accessible.name: Ui.t("压暗程度")
                Accessible.description: section.v.dimmingText
                onMoved: section.settings.set("imageDimming", value)
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4
                    radius: 2
                    color: Ui.alpha(Ui.primary, 0.12)
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Ui.accent
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 18
                    height: 18
                    radius: 9
                    color: "white"
                    border.width: slider.visualFocus ? 2 : 0.5
                    border.color: slider.visualFocus ? Ui.accent : Qt.rgba(0, 0, 0, 0.2)
                }
            }
            Text {
                id: percent
                objectName: "dimmingPercent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                horizontalAlignment: Text.AlignRight
                text: section.v.dimmingText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Ui.primary
            }
        }
    }

    Card {
        title: "休息文案"
        ToggleRow {
            objectName: "showMessage"
            title: "显示文案"
            checked: section.c.showMessage
            onToggled: (on) => section.settings.set("showMessage", on)
        }
        RowDivider {}
        Repeater {
            model: section.c.messages.length
            Item {
                id: messageRow
                required property int index
                objectName: "message"
                width: parent.width
                height: 26
                TextField {
                    objectName: "messageField"
                    anchors.left: parent.left
                    anchors.right: remove.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    height: 24
                    // As the break screen shows it: a built-in message in the user's language.
                    text: Ui.t(section.c.messages[messageRow.index] || "")
                    placeholderText: Ui.t("写一句提醒自己的话")
                    // Numbered: every line of the list has the same card title.
                    Accessible.name: Ui.t("休息文案") + " " + (messageRow.index + 1)
                    Accessible.description: placeholderText
                    placeholderTextColor: Ui.tertiary
                    font.pixelSize: 12
                    color: Ui.primary
                    leftPadding: 7
                    topPadding: 3
                    bottomPadding: 3
                    selectByMouse: true
                    onTextEdited: section.settings.setMessage(messageRow.index, text)
                    background: Rectangle {
                        radius: 5
                        color: Ui.controlBackground
                        border.width: parent.activeFocus ? 1.6 : 1
                        border.color: parent.activeFocus ? Ui.alpha(Ui.accent, 0.85)
                                                         : Ui.alpha(Ui.primary, 0.14)
                    }
                }
                PlainButton {
                    id: remove
                    objectName: "removeMessage"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "minus.circle"
                    tint: Ui.secondary
                    help: Ui.t("移除")
                    Accessible.description: Ui.t(section.c.messages[messageRow.index] || "")
                    onActivated: section.settings.removeMessage(messageRow.index)
                }
            }
        }
        PlainButton {
            objectName: "addMessage"
            title: Ui.t("添加一句")
            symbol: "plus.circle"
            onActivated: section.settings.addMessage()
        }
    }
}
