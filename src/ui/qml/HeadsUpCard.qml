import QtQuick
import Davezor.Ui
import QtQuick.Layouts

// The card in the top-right corner before a break: a dial, the time left, what the break
// will be, and buttons to start it now or to push it back a little.
Item {
    id: root

    required property HeadsUpModel model
    // Set where the desktop cannot show transparency: no shadow, no translucent fill.
    property bool opaque: false
    // The transparent margin holds both shadows whole (a pixel to spare for smoothing); the
    // floating stack places the card by its outline, so the margins need not be even.
    readonly property real marginSide: Math.ceil(Math.max(shade.reachSide, glow.reachSide)) + 1
    readonly property real marginTop: Math.ceil(Math.max(shade.reachTop, glow.reachTop)) + 1
    readonly property real marginBottom: Math.ceil(Math.max(shade.reachBottom, glow.reachBottom)) + 1
    // The outline a window is cut to where the desktop cannot show transparency.
    readonly property rect shapeRect: Qt.rect(card.x, card.y, card.width, card.height)
    readonly property real shapeRadius: 20
    readonly property color fill: opaque ? Qt.rgba(Ui.material.r, Ui.material.g, Ui.material.b, 1)
                                         : Ui.material

    // The card grows to fit its buttons in one row; past its widest, the start button takes
    // a row of its own.
    readonly property real narrowest: 372
    readonly property real widest: 480
    readonly property real buttonsInOneRow: startButton.implicitWidth + actions.columnSpacing
                                            + extendRow.implicitWidth
    readonly property bool stacked: buttonsInOneRow + 32 > widest

    width: card.width + 2 * marginSide

    // Read as a notice: the time left and what comes; the buttons are its actions.
    Accessible.role: Accessible.Notification
    Accessible.name: model.subtitle
    height: card.height + marginTop + marginBottom

    SoftShadow {
        id: shade
        visible: !root.opaque
        x: card.x; y: card.y; width: card.width; height: card.height
        cornerRadius: 20
        blur: 20
        offsetY: 10
        color: Qt.rgba(0, 0, 0, 0.26)
    }
    SoftShadow {
        id: glow
        visible: !root.opaque
        x: card.x; y: card.y; width: card.width; height: card.height
        cornerRadius: 20
        blur: 18
        offsetY: 5
        color: Qt.rgba(root.model.urgencyColor.r, root.model.urgencyColor.g,
                       root.model.urgencyColor.b, 0.3 * root.model.urgency)
    }
    // Fills the window's cut-out up to its (unsmoothed) edge, so no pixel there is blended
    // with the black behind an uncomposited window.
    Rectangle {
        visible: root.opaque
        x: card.x; y: card.y; width: card.width; height: card.height
        color: root.fill
    }

    Rectangle {
        id: card
        x: root.marginSide
        y: root.marginTop
        width: Math.min(root.widest, Math.max(root.narrowest,
                   (root.stacked ? Math.max(startButton.implicitWidth, extendRow.implicitWidth)
                                 : root.buttonsInOneRow) + 32))
        height: content.implicitHeight + 32
        radius: 20
        color: root.fill

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: parent.radius - 1
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.1) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
        GradientBorder {
            objectName: "cardBorder"
            anchors.fill: parent
            cornerRadius: card.radius
            topColor: Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, 0.16)
            bottomColor: Qt.rgba(Ui.primary.r, Ui.primary.g, Ui.primary.b, 0.05)
        }

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: card.width - 32
            spacing: 15

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                CountdownDial {
                    objectName: "dial"
                    urgency: root.model.urgency
                    calm: root.model.calm
                    hot: root.model.hot
                    size: 58
                    tickCount: 12
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    RowLayout {
                        spacing: 8
                        TabularText {
                            objectName: "clock"
                            text: root.model.clockText
                            font.pixelSize: 30
                            font.weight: Font.DemiBold
                            color: Ui.primary
                        }
                        Rectangle {
                            objectName: "longBadge"
                            visible: root.model.isLongBreak
                            Layout.alignment: Qt.AlignVCenter
                            implicitWidth: badgeText.implicitWidth + 14
                            implicitHeight: badgeText.implicitHeight + 6
                            radius: height / 2
                            color: root.model.urgencyColor
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: root.model.longBadge
                                font.pixelSize: 10
                                font.bold: true
                                color: "white"
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }

                    Text {
                        objectName: "subtitle"
                        Layout.fillWidth: true
                        text: Ui.phrases(root.model.subtitle)
                        Accessible.name: root.model.subtitle
                        font.pixelSize: 12
                        color: Ui.secondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                }
            }

            GridLayout {
                id: actions
                objectName: "actions"
                Layout.fillWidth: true
                columns: root.stacked ? 1 : 2
                columnSpacing: 8
                rowSpacing: 8

                CardAction {
                    id: startButton
                    objectName: "startButton"
                    Layout.fillWidth: true
                    title: root.model.startTitle
                    symbol: "play.fill"
                    tint: root.model.urgencyColor
                    filled: true
                    expands: true
                    onClicked: root.model.startNow()
                }
                RowLayout {
                    id: extendRow
                    Layout.fillWidth: root.stacked
                    spacing: 8
                    Repeater {
                        model: root.model.extendOptions
                        CardAction {
                            required property var modelData
                            objectName: "extendButton"
                            Layout.fillWidth: root.stacked
                            title: modelData.title
                            onClicked: root.model.extend(modelData.minutes)
                        }
                    }
                }
            }
        }
    }
}
