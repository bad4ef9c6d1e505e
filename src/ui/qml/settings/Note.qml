import QtQuick
import Davezor.Ui

// A caption in the secondary colour, wrapping.
Text {
    property string key
    width: parent ? parent.width : implicitWidth
    text: Ui.phrases(Ui.t(key))
    font.pixelSize: 11
    color: Ui.secondary
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: Ui.t(key)
}
