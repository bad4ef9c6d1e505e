import QtQuick
import Davezor.Ui

// A titled group of rows on a faint rounded plate.
Rectangle {
    id: card

    property string title
    default property alias content: body.data

    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight
    radius: 12
    color: Ui.alpha(Ui.primary, 0.045)
    border.width: 1
    border.color: Ui.alpha(Ui.primary, 0.07)

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10

        Text {
            objectName: "cardTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: Ui.t(card.title)
            visible: card.title.length > 0
            text: Ui.t(card.title).toUpperCase()
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: Ui.secondary
        }
        Column {
            id: body
            width: parent.width
            spacing: 10
        }
    }
}
