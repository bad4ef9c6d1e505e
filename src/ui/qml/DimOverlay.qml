import QtQuick
import Davezor.Ui

// The brief darkening of a whole screen before a break, with a reminder to blink.
Item {
    id: root

    // Without a compositor: a picture of the screen underneath, darkened here, and the fades
    // drawn by the view instead of the window.
    property url backdrop: ""
    property bool selfFade: false
    property bool leaving: false
    property bool showContent: false
    Component.onCompleted: showContent = true

    readonly property bool lit: showContent && !leaving

    Image {
        anchors.fill: parent
        visible: root.selfFade
        source: root.backdrop
        cache: false
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.42)
        opacity: !root.selfFade || root.lit ? 1 : 0
        Behavior on opacity {
            enabled: root.selfFade && !Ui.reducedMotion
            NumberAnimation { duration: root.leaving ? 1100 : 900; easing.type: Easing.InOutQuad }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        opacity: root.lit ? 1 : 0
        Behavior on opacity {
            enabled: !Ui.reducedMotion
            NumberAnimation { duration: root.leaving ? 1100 : 600; easing.type: Easing.InQuad }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.ignored: true
            text: Ui.glyph("eye")
            font.family: Ui.iconFamily
            font.pixelSize: 40
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        Text {
            objectName: "prompt"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.horizontalCenter: parent.horizontalCenter
            text: Ui.t("眨眨眼，让眼睛润一润")
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }
}
