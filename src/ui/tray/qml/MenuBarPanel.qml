import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Davezor.Ui

// The panel that opens from the tray icon: the state of the cycle at a glance (hero), the
// everyday controls (action card), impromptu breaks, the rhythm and today's figures, and
// the footer. Everything it shows comes from `model`; every control calls one of its actions.
Rectangle {
    id: panel

    required property QtObject model

    readonly property color windowBackground: Ui.windowBackground
    readonly property color controlBackground: Ui.controlBackground
    readonly property color green: "#34C759"
    readonly property color orange: "#FF9500"
    readonly property color red: "#FF3B30"
    readonly property real wash: Ui.dark ? 0.05 : 0.1

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function scoreColor(tint) {
        return [panel.green, Ui.accent, panel.orange, panel.red][tint] || panel.red
    }

    implicitWidth: 360
    implicitHeight: content.implicitHeight
    width: 360
    height: implicitHeight
    color: windowBackground

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: panel.alpha(panel.model.calm, panel.wash) }
            GradientStop { position: 0.5; color: panel.alpha(panel.model.hot, panel.wash / 2) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    // The press feedback of every button: a little smaller and darker while held.
    component Pressable: Item {
        id: pressable
        signal activated()
        property bool pressed: tap.pressed
        // What a screen reader calls it; buttons with a title use the title.
        property string accessibleName
        property real ringRadius: 8
        property color ringColor: Ui.alpha(Ui.accent, 0.9)
        scale: pressed ? 0.97 : 1
        Behavior on scale { enabled: !Ui.reducedMotion; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        activeFocusOnTab: enabled && visible
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.onPressAction: if (enabled) activated()
        Keys.onSpacePressed: if (enabled) activated()
        Keys.onReturnPressed: if (enabled) activated()
        Keys.onEnterPressed: if (enabled) activated()
        FocusRing { cornerRadius: pressable.ringRadius; border.color: pressable.ringColor }
        TapHandler {
            id: tap
            enabled: pressable.enabled
            onTapped: pressable.activated()
        }
        HoverHandler { cursorShape: pressable.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }

    component Glyph: Text {
        property string symbol
        Accessible.ignored: true
        text: Ui.glyph(symbol)
        font.family: Ui.iconFamily
    }

    component PrimaryButton: Pressable {
        id: button
        property string title
        property string symbol
        implicitHeight: 38
        accessibleName: title
        ringRadius: 11
        SoftShadow {
            objectName: "primaryShadow"
            anchors.fill: parent
            visible: button.enabled
            color: panel.alpha(panel.model.calm, 0.3)
            blur: 7
            offsetY: 3
            cornerRadius: 11
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            visible: button.enabled
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: panel.model.calm }
                GradientStop { position: 1; color: panel.model.hot }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            visible: !button.enabled
            color: panel.alpha(Ui.secondary, 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            border.width: button.enabled ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.16)
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.24) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            color: Qt.rgba(0, 0, 0, button.pressed ? 0.05 : 0)
        }
        Row {
            anchors.centerIn: parent
            spacing: 7
            readonly property color ink: button.enabled ? "white" : Ui.secondary
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                font.pixelSize: 13
                color: parent.ink
            }
            Text {
                Accessible.ignored: true
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                color: parent.ink
            }
        }
    }

    component SecondaryButton: Pressable {
        id: button
        property string title
        property string symbol
        implicitHeight: label.implicitHeight + 16
        accessibleName: title
        ringRadius: 10
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: panel.alpha(Ui.primary, button.pressed ? 0.1 : 0.055)
            border.width: 1
            border.color: panel.alpha(Ui.primary, 0.09)
        }
        Row {
            anchors.centerIn: parent
            spacing: 5
            readonly property color ink: button.enabled ? Ui.primary : panel.alpha(Ui.secondary, 0.5)
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                font.pixelSize: 12
                color: parent.ink
            }
            Text {
                Accessible.ignored: true
                id: label
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - 34)
                text: button.title
                font.pixelSize: 12
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                elide: Text.ElideRight
                color: parent.ink
            }
        }
    }

    component RowIcon: Rectangle {
        property string symbol
        property color tint: Ui.accent
        width: 24
        height: 24
        radius: 7
        color: panel.alpha(tint, 0.14)
        Glyph {
            anchors.centerIn: parent
            symbol: parent.symbol
            font.pixelSize: 13
            color: parent.tint
        }
    }

    component StatCell: Item {
        id: cell
        property string title
        property string value
        property string symbol
        property color tint
        // The lines the row's titles take: every cell gives its title as many, so the
        // figures of the row stand at one height.
        property int rowLines: 1
        // The lines the title needs on its own, at a width that spreads them evenly.
        readonly property real titleRoom: cell.width - 40
        readonly property int titleLines: titleText.lineCount
        // Long titles (French, Spanish) take a second line rather than run into the next cell.
        implicitHeight: Math.max(34, figures.implicitHeight + 4)
        // One line for screen readers: "title value".
        Accessible.role: Accessible.StaticText
        Accessible.name: title + " " + value
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: cell.symbol
                font.pixelSize: 14
                color: cell.tint
            }
            Column {
                id: figures
                spacing: 4
                Text {
                    id: titleText
                    objectName: "cellTitle"
                    Accessible.ignored: true
                    width: Ui.balancedWidth(cell.title, font, cell.titleRoom)
                    height: Math.max(implicitHeight, cell.rowLines * implicitHeight / Math.max(1, lineCount))
                    text: cell.title
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    color: Ui.secondary
                }
                Text {
                    objectName: "value"
                    Accessible.ignored: true
                    width: cell.width - 44
                    text: cell.value
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 11
                    elide: Text.ElideRight
                    color: cell.tint
                }
            }
        }
    }

    Column {
        id: content
        width: parent.width

        // The hero: its colours tell the state before any text is read.
        Item {
            id: hero
            objectName: "hero"
            property color gradientStart: panel.model.heroStart
            property color gradientEnd: panel.model.heroEnd
            width: parent.width
            height: heroColumn.implicitHeight + 15 + 44

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: hero.width; y2: hero.height
                        GradientStop { position: 0; color: hero.gradientStart }
                        GradientStop { position: 1; color: hero.gradientEnd }
                    }
                    startX: 0; startY: 0
                    PathLine { x: hero.width; y: 0 }
                    PathLine { x: hero.width; y: hero.height }
                    PathLine { x: 0; y: hero.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    // Only darkening: the small white lines rely on the hero's 4.5:1.
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.06) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.16) }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 36
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: panel.alpha(panel.windowBackground, 0.72) }
                    GradientStop { position: 1; color: panel.windowBackground }
                }
            }

            Column {
                id: heroColumn
                x: 18
                y: 15
                width: parent.width - 36
                spacing: 10

                Item {
                    width: parent.width
                    height: 32
                    Rectangle {
                        id: tile
                        width: 32
                        height: 32
                        radius: 9
                        color: Qt.rgba(1, 1, 1, 0.2)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 1, 1, 0.28)
                        Glyph {
                            anchors.centerIn: parent
                            symbol: "eye.fill"
                            font.pixelSize: 15
                            color: "white"
                        }
                    }
                    Column {
                        anchors.left: tile.right
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            text: "Davezor"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                        Text {
                            text: Ui.t("让眼睛喘口气")
                            font.pixelSize: 10
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                    }
                    // The on/off switch.
                    Pressable {
                        id: toggle
                        objectName: "switch"
                        property bool on: panel.model.isEnabled
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 22
                        onActivated: panel.model.setSwitch(!on)
                        ringRadius: 11
                        // White: the hero's gradient is in the accent's hues.
                        ringColor: "white"
                        accessibleName: Ui.t("启用 Davezor")
                        Accessible.role: Accessible.CheckBox
                        Accessible.checkable: true
                        Accessible.checked: on
                        Accessible.onToggleAction: panel.model.setSwitch(!on)
                        Keys.onLeftPressed: if (on) panel.model.setSwitch(false)
                        Keys.onRightPressed: if (!on) panel.model.setSwitch(true)
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: toggle.on ? panel.green : Qt.rgba(1, 1, 1, 0.3)
                            Behavior on color { enabled: !Ui.reducedMotion; ColorAnimation { duration: 150 } }
                        }
                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            y: 2
                            x: toggle.on ? parent.width - width - 2 : 2
                            color: "white"
                            Behavior on x { enabled: !Ui.reducedMotion; NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        }
                    }
                }

                // The dial: how much of the current countdown has gone.
                Item {
                    id: dial
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 132
                    height: 132
                    property real shown: Math.min(Math.max(panel.model.progress, 0.0001), 1)
                    Behavior on shown { NumberAnimation { duration: 500; easing.type: Easing.Linear } }
                    Shape {
                        anchors.fill: parent
                        ShapePath {
                            strokeColor: Qt.rgba(1, 1, 1, 0.22)
                            strokeWidth: 8
                            fillColor: "transparent"
                            PathAngleArc {
                                centerX: 66; centerY: 66
                                radiusX: 62; radiusY: 62
                                startAngle: 0
                                sweepAngle: 360
                            }
                        }
                        ShapePath {
                            strokeColor: "white"
                            strokeWidth: 8
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc {
                                centerX: 66; centerY: 66
                                radiusX: 62; radiusY: 62
                                startAngle: -90
                                sweepAngle: 360 * dial.shown
                            }
                        }
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        TabularText {
                            objectName: "clock"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: panel.model.displayClock
                            font.pixelSize: 34
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                        Text {
                            objectName: "dialSubtitle"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            visible: text.length > 0
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: panel.model.dialSubtitle
                            font.pixelSize: 10
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 6
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        Rectangle {
                            width: pillRow.implicitWidth + 16
                            height: pillRow.implicitHeight + 7
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.2)
                            Row {
                                id: pillRow
                                anchors.centerIn: parent
                                spacing: 5
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: "white"
                                }
                                Text {
                                    objectName: "statusPill"
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                    text: panel.model.statusPill
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    color: "white"
                                }
                            }
                        }
                        Text {
                            objectName: "rhythmSummary"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, heroColumn.width - 110)
                            text: panel.model.rhythmSummary
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Qt.rgba(1, 1, 1, 0.92)
                        }
                    }
                    Text {
                        objectName: "hint"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: panel.model.hint
                        visible: text.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Ui.phrases(panel.model.hint)
                        font.pixelSize: 11
                        color: Qt.rgba(1, 1, 1, 0.92)
                    }
                }
            }
        }

        // The cards; the action card overlaps the bottom of the hero.
        Item {
            width: parent.width
            height: cards.implicitHeight - 26 + 14

            Column {
                id: cards
                x: 14
                y: -26
                width: parent.width - 28
                spacing: 10

                Item {
                    id: actionCard
                    objectName: "actionCard"
                    width: parent.width
                    height: actions.implicitHeight + 18
                    SoftShadow {
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.16)
                        blur: 12
                        offsetY: 5
                        cornerRadius: 15
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 15
                        color: panel.controlBackground
                        border.width: 1
                        border.color: panel.alpha(Ui.primary, 0.06)
                    }
                    Column {
                        id: actions
                        x: 9
                        y: 9
                        width: parent.width - 18
                        spacing: 7
                        PrimaryButton {
                            objectName: "primaryButton"
                            width: parent.width
                            title: panel.model.primaryTitle
                            symbol: panel.model.primarySymbol
                            onActivated: panel.model.primaryAction()
                        }
                        // Pauses that end by themselves: a pause left on by mistake is the
                        // usual way a reminder stops reminding.
                        Item {
                            id: pauseFor
                            objectName: "pauseForRow"
                            visible: panel.model.pauseForTitles.length > 0
                            readonly property bool stacked: pauseForTitle.implicitWidth + 12
                                                            + pauseChoices.implicitWidth > width
                            width: parent.width
                            height: stacked ? pauseForTitle.implicitHeight + 4 + pauseChoices.height
                                            : pauseChoices.height
                            Text {
                                id: pauseForTitle
                                objectName: "pauseForTitle"
                                // Read as each choice's description instead.
                                Accessible.ignored: true
                                x: 4
                                y: pauseFor.stacked ? 0 : (pauseFor.height - height) / 2
                                text: panel.model.pauseForTitle
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Ui.secondary
                            }
                            Row {
                                id: pauseChoices
                                objectName: "pauseForChoices"
                                x: pauseFor.stacked ? pauseForTitle.x : pauseFor.width - width
                                y: pauseFor.stacked ? pauseForTitle.implicitHeight + 4 : 0
                                spacing: 4
                                Repeater {
                                    model: panel.model.pauseForTitles
                                    Pressable {
                                        required property int index
                                        required property string modelData
                                        objectName: "pauseForChoice"
                                        width: choiceText.implicitWidth + 16
                                        height: choiceText.implicitHeight + 10
                                        onActivated: panel.model.pauseFor(index)
                                        accessibleName: modelData
                                        Accessible.description: pauseForTitle.text
                                        ringRadius: 7
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 7
                                            color: panel.alpha(Ui.primary, parent.pressed ? 0.1 : 0.055)
                                            border.width: 1
                                            border.color: panel.alpha(Ui.primary, 0.09)
                                        }
                                        Text {
                                            id: choiceText
                                            Accessible.ignored: true
                                            anchors.centerIn: parent
                                            text: modelData
                                            font.pixelSize: 11
                                            font.weight: Font.Medium
                                            color: Ui.primary
                                        }
                                    }
                                }
                            }
                        }
                        Row {
                            objectName: "secondaryRow"
                            visible: !panel.model.inBreak
                            width: parent.width
                            spacing: 7
                            SecondaryButton {
                                objectName: "startBreakButton"
                                width: (parent.width - 7) / 2
                                title: panel.model.startBreakTitle
                                symbol: "cup.and.saucer.fill"
                                onActivated: panel.model.startBreak()
                            }
                            SecondaryButton {
                                objectName: "secondaryButton"
                                width: (parent.width - 7) / 2
                                enabled: panel.model.secondaryEnabled
                                title: panel.model.secondaryTitle
                                symbol: panel.model.secondarySymbol
                                onActivated: panel.model.secondaryAction()
                            }
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: functions.implicitHeight
                    SoftShadow {
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.07)
                        blur: 8
                        offsetY: 3
                        cornerRadius: 14
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: panel.controlBackground
                        border.width: 1
                        border.color: panel.alpha(Ui.primary, 0.07)
                    }
                    Column {
                        id: functions
                        width: parent.width

                        // The chips go under the title when both do not fit on one line.
                        Item {
                            id: impromptu
                            readonly property bool stacked: 12 + 24 + 8 + impromptuTitle.implicitWidth
                                                            + 12 + chips.implicitWidth + 12 > width
                            width: parent.width
                            height: stacked ? 44 + chips.height + 2 : 44
                            RowIcon {
                                id: timerIcon
                                x: 12
                                y: 10
                                symbol: "timer"
                                tint: panel.model.calm
                            }
                            Text {
                                id: impromptuTitle
                                objectName: "impromptuTitle"
                                anchors.left: timerIcon.right
                                anchors.leftMargin: 8
                                anchors.verticalCenter: timerIcon.verticalCenter
                                text: Ui.t("即兴休息")
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: Ui.primary
                            }
                            Row {
                                id: chips
                                objectName: "chips"
                                x: impromptu.stacked ? impromptuTitle.x : impromptu.width - width - 12
                                y: impromptu.stacked ? 40 : (44 - height) / 2
                                spacing: 4
                                Repeater {
                                    model: panel.model.chipTitles
                                    Pressable {
                                        required property int index
                                        required property string modelData
                                        objectName: "chip"
                                        width: chipText.implicitWidth + 16
                                        height: chipText.implicitHeight + 10
                                        onActivated: panel.model.customBreak(panel.model.chipMinutes[index])
                                        accessibleName: modelData
                                        Accessible.description: Ui.t("即兴休息")
                                        ringRadius: 7
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 7
                                            color: panel.alpha(panel.model.calm, 0.12)
                                            border.width: 1
                                            border.color: panel.alpha(panel.model.calm, 0.16)
                                        }
                                        Text {
                                            id: chipText
                                            Accessible.ignored: true
                                            anchors.centerIn: parent
                                            text: modelData
                                            font.pixelSize: 11
                                            font.weight: Font.Medium
                                            color: Ui.primary
                                        }
                                    }
                                }
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: 1
                            color: panel.alpha(Ui.primary, 0.07)
                        }

                        Item {
                            width: parent.width
                            height: 46
                            RowIcon {
                                id: rhythmIcon
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "waveform.path.ecg"
                                tint: panel.model.hot
                            }
                            Text {
                                anchors.left: rhythmIcon.right
                                anchors.leftMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: Ui.t("节奏")
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: Ui.primary
                            }
                            DropDown {
                                objectName: "rhythmPicker"
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(150, Math.min(implicitWidth, 200))
                                height: 26
                                model: panel.model.rhythmNames
                                accessibleName: Ui.t("节奏")
                                currentIndex: panel.model.activeRhythm
                                onActivated: (index) => panel.model.chooseRhythm(index)
                            }
                        }

                        // Today's figures, on a band that follows the card's rounded bottom.
                        Item {
                            width: parent.width
                            height: figureRow.height + 22
                            readonly property color band: panel.alpha(Ui.primary, 0.045)
                            Rectangle {
                                width: parent.width
                                height: parent.height - 14
                                color: parent.band
                            }
                            Item {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 14
                                clip: true
                                Rectangle {
                                    y: -14
                                    width: parent.width
                                    height: 28
                                    radius: 14
                                    color: parent.parent.band
                                }
                            }
                            Row {
                                id: figureRow
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                readonly property int titleLines: Math.max(scoreCell.titleLines,
                                    focusCell.titleLines, breaksCell.titleLines)
                                StatCell {
                                    id: scoreCell
                                    objectName: "scoreCell"
                                    rowLines: figureRow.titleLines
                                    width: (parent.width - 2) / 3
                                    title: Ui.t("今日评分")
                                    value: panel.model.scoreText
                                    symbol: "gauge.medium"
                                    tint: panel.scoreColor(panel.model.scoreTint)
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 1
                                    height: 30
                                    color: panel.alpha(Ui.primary, 0.07)
                                }
                                StatCell {
                                    id: focusCell
                                    objectName: "focusCell"
                                    rowLines: figureRow.titleLines
                                    width: (parent.width - 2) / 3
                                    title: Ui.t("今日专注")
                                    value: panel.model.focusText
                                    symbol: "eye.fill"
                                    tint: panel.model.calm
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 1
                                    height: 30
                                    color: panel.alpha(Ui.primary, 0.07)
                                }
                                StatCell {
                                    id: breaksCell
                                    objectName: "breaksCell"
                                    rowLines: figureRow.titleLines
                                    width: (parent.width - 2) / 3
                                    title: Ui.t("完整休息")
                                    value: panel.model.breaksText
                                    symbol: "cup.and.saucer.fill"
                                    tint: panel.green
                                }
                            }
                        }
                    }
                }
            }
        }

        // The footer.
        Rectangle {
            width: parent.width
            height: footerRow.implicitHeight + 18
            color: panel.alpha(Ui.primary, 0.025)
            Rectangle {
                width: parent.width
                height: 1
                color: panel.alpha(Ui.primary, 0.06)
            }
            Item {
                id: footerRow
                x: 16
                y: 9
                width: parent.width - 32
                implicitHeight: 18
                Pressable {
                    objectName: "settingsButton"
                    width: settingsRow.implicitWidth
                    height: parent.height
                    onActivated: panel.model.openSettings()
                    accessibleName: Ui.t("设置")
                    ringRadius: 4
                    Row {
                        id: settingsRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "slider.horizontal.3"
                            font.pixelSize: 11
                            color: Ui.secondary
                        }
                        Text {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: Ui.t("设置")
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Ui.secondary
                        }
                    }
                }
                Pressable {
                    objectName: "quitButton"
                    anchors.right: parent.right
                    width: quitRow.implicitWidth
                    height: parent.height
                    onActivated: panel.model.quit()
                    accessibleName: Ui.t("退出")
                    ringRadius: 4
                    Row {
                        id: quitRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "power"
                            font.pixelSize: 11
                            color: Ui.secondary
                        }
                        Text {
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: Ui.t("退出")
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Ui.secondary
                        }
                    }
                }
            }
        }
    }
}
