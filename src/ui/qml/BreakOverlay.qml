import QtQuick
import Davezor.Ui
import QtQuick.Layouts

// The break screen of one display: the kind of break, the countdown in a ring, a message,
// where the long-break rhythm stands and a suggestion; on the screen under the pointer also
// the postpone and skip buttons.
Item {
    id: root

    required property BreakOverlayModel model
    property bool appeared: false
    // Set while a kept window is made ready for a new break: its values jump, nothing
    // animates (see the overlay controller).
    property bool instant: false

    // Screen readers hear the break when its window opens: the kind of break and its
    // length, taken once as the break starts (not renamed with every tick of the clock).
    property string announcement
    function announce() {
        announcement = model.clockText.length > 0 ? model.headline + ", " + model.clockText
                                                  : model.headline
    }
    Accessible.role: Accessible.Dialog
    Accessible.name: announcement
    Accessible.description: model.message
    Accessible.focusable: true
    // The break view holds the focus itself, not a button: a key typed as the break
    // appears must not postpone or skip it. Tab moves on to the buttons.
    focus: true
    Connections {
        target: root.model
        function onHeadlineChanged() { root.announce() }
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            if (root.Window.window.visible) {
                root.announce()
                root.forceActiveFocus()
            }
        }
    }

    Component.onCompleted: {
        appeared = true
        announce()
        forceActiveFocus()
    }

    Item {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        opacity: root.appeared ? 1 : 0
        scale: root.appeared ? 1 : 0.985
        Behavior on opacity {
            enabled: !root.instant && !Ui.reducedMotion
            NumberAnimation { id: stageFade; duration: 500; easing.type: Easing.OutQuad }
        }
        // While it fades the stage is drawn into a layer and the layer blended. Drawn
        // through, each gradient would be rasterised into a new colour table at every step's
        // opacity, and the painter keeps sixty of those (0.7 MB) for the rest of the day.
        layer.enabled: stageFade.running
        layer.smooth: true
        Behavior on scale {
            enabled: !root.instant && !Ui.reducedMotion
            NumberAnimation { duration: 500; easing.type: Easing.OutQuad }
        }

        // Background: the chosen picture, darkened, or the gradient.
        Image {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            visible: root.model.imageSource.toString() !== ""
            source: root.model.imageSource
            fillMode: Image.PreserveAspectCrop
            asynchronous: false
            cache: false
        }
        Rectangle {
            anchors.fill: parent
            visible: picture.visible
            color: "black"
            opacity: root.model.imageDimming
        }
        // The gradient runs corner to corner: a rectangle's gradient, turned along the
        // diagonal and large enough to cover the screen. Not a Shape: the software renderer
        // repaints a Shape whole whenever anything above it changes, which made every tick
        // of the clock repaint the full screen.
        Item {
            objectName: "gradient"
            anchors.fill: parent
            visible: !picture.visible
            clip: true
            readonly property real diagonalLength: Math.sqrt(width * width + height * height)
            Rectangle {
                anchors.centerIn: parent
                width: parent.diagonalLength
                height: parent.diagonalLength > 0 ? 2 * parent.width * parent.height / parent.diagonalLength : 0
                rotation: Math.atan2(parent.height, parent.width) * 180 / Math.PI
                antialiasing: false
                gradient: Gradient {
                    id: diagonal
                    orientation: Gradient.Horizontal
                }
            }
        }
        // A soft darkening towards the bottom, under the small lines there, so that they
        // read on every background (the light end of a gradient, a bright picture).
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.55; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 0.8; color: Qt.rgba(0, 0, 0, 0.3) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.3) }
            }
        }
        // A scrim behind the texts, as dark as the model says they need on this background
        // (none on a dark one); its soft sides leave the picture to the rest of the screen.
        Rectangle {
            objectName: "textScrim"
            anchors.centerIn: parent
            width: Math.min(parent.width, 1600)
            height: parent.height
            visible: root.model.textScrim > 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                // Full strength across the middle 800 px, where every text and button lies.
                GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, root.model.textScrim) }
                GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, root.model.textScrim) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0) }
            }
        }
        Component {
            id: stopMaker
            GradientStop {}
        }
        function buildStops() {
            const colors = root.model.gradientColors
            const stops = []
            for (let i = 0; i < colors.length; ++i) {
                stops.push(stopMaker.createObject(diagonal, {
                    position: colors.length > 1 ? i / (colors.length - 1) : 0,
                    color: colors[i]
                }))
            }
            diagonal.stops = stops
        }
        Connections {
            target: root.model
            function onGradientColorsChanged() { stage.buildStops() }
        }
        Component.onCompleted: buildStops()

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            spacing: 0

            Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }

            Text {
                objectName: "headline"
                Layout.alignment: Qt.AlignHCenter
                text: root.model.headline
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 6
                color: Qt.rgba(1, 1, 1, 0.92)
            }

            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 34
                implicitWidth: 268
                implicitHeight: 268

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 5
                    border.color: Qt.rgba(root.model.accent.r, root.model.accent.g, root.model.accent.b, 0.14)
                }
                ProgressRing {
                    anchors.fill: parent
                    anchors.margins: 2
                    progress: root.model.progress
                    lineWidth: 5
                    tint: Qt.rgba(root.model.accent.r, root.model.accent.g, root.model.accent.b, 0.92)
                    trackOpacity: 0
                    // Steps once a second with the clock: an animation between the steps
                    // would repaint the view all the time.
                    animated: false
                    Accessible.ignored: true
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    TabularText {
                        objectName: "clock"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.model.clockText
                        Accessible.description: root.model.headline
                        font.pixelSize: 68
                        font.weight: Font.Thin
                        color: root.model.accent
                    }
                    TabularText {
                        objectName: "elapsed"
                        Accessible.ignored: text.length === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.model.elapsedText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: root.model.elapsedColor
                    }
                }
            }

            Text {
                objectName: "message"
                visible: text !== ""
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                Layout.maximumWidth: 560
                text: Ui.phrases(root.model.message)
                font.pixelSize: 17
                color: Qt.rgba(1, 1, 1, 0.92)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "progressLine"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text !== ""
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                text: root.model.progressLine
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.86)
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }

            // The buttons keep one size and place for the whole break, and every screen keeps
            // their room (only the one under the pointer shows them), so the dials line up.
            Item {
                objectName: "actionsArea"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: actions.implicitWidth
                implicitHeight: sizer.implicitHeight + actions.spacing + hintRoom.height

                Pill {
                    id: sizer
                    visible: false
                    Accessible.ignored: true
                    symbol: "forward.end.fill"
                    title: "Ag"
                }

                Column {
                    id: actions
                    objectName: "actions"
                    visible: root.model.isPrimary
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 14

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 10
                        Repeater {
                            model: root.model.isPrimary ? root.model.postponeOptions : []
                            Pill {
                                required property var modelData
                                objectName: "postponeButton"
                                title: modelData.title
                                onClicked: root.model.postpone(modelData.minutes)
                            }
                        }
                        Loader {
                            active: root.model.isPrimary && root.model.showSkip
                            sourceComponent: Pill {
                                objectName: "skipButton"
                                filled: true
                                // While locked its title is the time left; the hint says why.
                                Accessible.description: root.model.skipHint
                                symbol: root.model.skipSymbol
                                title: root.model.skipTitle
                                reservedTitles: root.model.skipTitleChoices
                                enabled: root.model.skipEnabled
                                onClicked: root.model.skip()
                            }
                        }
                    }
                    Item {
                        id: hintRoom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: hint.implicitWidth
                        height: hintMetrics.height
                        FontMetrics { id: hintMetrics; font: hint.font }
                        Text {
                            id: hint
                            objectName: "skipHint"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            visible: text !== ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.model.isPrimary ? root.model.skipHint : ""
                            font.pixelSize: 11
                            color: Qt.rgba(1, 1, 1, 0.86)
                        }
                    }
                }
            }

            Text {
                objectName: "footer"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 28
                Layout.bottomMargin: 34
                text: root.model.footerHint
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.86)
            }
        }
    }
}
