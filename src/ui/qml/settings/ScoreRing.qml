import QtQuick
import Davezor.Ui

// The day's score in a ring coloured by how good it is.
Item {
    id: ring

    property int score
    property string scoreText: String(score)
    property color tint: Ui.accent
    property real size: 92
    property real lineWidth: 8

    width: size
    height: size

    ProgressRing {
        anchors.fill: parent
        progress: ring.score / 100
        lineWidth: ring.lineWidth
        tint: ring.tint
        trackOpacity: 0.12
        animated: true
    }
    Column {
        anchors.centerIn: parent
        spacing: -1
        TabularText {
            objectName: "score"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.scoreText
            accessibleName: text + " " + Ui.tc("分", "score")
            font.pixelSize: Math.round(ring.size * 0.31)
            font.weight: Font.DemiBold
            color: Ui.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Ui.tc("分", "score")
            font.pixelSize: 9
            font.weight: Font.Medium
            color: Ui.secondary
        }
    }
}
