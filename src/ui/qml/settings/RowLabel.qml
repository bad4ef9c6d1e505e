import QtQuick
import Davezor.Ui

// A row's title over its optional subtitle.
Column {
    id: label

    property string title
    property string subtitle

    spacing: 2

    Text {
        objectName: "rowTitle"
        width: Math.min(implicitWidth, label.width)
        text: Ui.phrases(Ui.t(label.title))
        font.pixelSize: 13
        color: Ui.primary
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "rowSubtitle"
        visible: label.subtitle.length > 0
        width: label.width
        text: Ui.phrases(Ui.t(label.subtitle))
        font.pixelSize: 11
        color: Ui.secondary
        wrapMode: Text.Wrap
    }
}
