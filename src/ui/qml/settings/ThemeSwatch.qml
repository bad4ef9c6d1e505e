import QtQuick
import Davezor.Ui

// A colour theme as a strip from calm to hot with its break colour as a dot.
Column {
    id: swatch

    property string name
    property color calm
    property color hot
    property color breakAccent
    property bool selected
    signal activated()

    spacing: 5
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: activated()
    Accessible.onToggleAction: activated()
    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()

    Rectangle {
        width: swatch.width
        height: 44
        radius: 8
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: swatch.calm }
            GradientStop { position: 1; color: swatch.hot }
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: swatch.selected ? 2 : 1
            border.color: swatch.selected ? Ui.accent : Ui.alpha(Ui.primary, 0.1)
        }
        Rectangle {
            x: parent.width - width - 5
            y: 5
            width: 11
            height: 11
            radius: 5.5
            color: swatch.breakAccent
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.2)
        }
        TapHandler { onTapped: swatch.activated() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { target: swatch; cornerRadius: 8 }
    }
    Text {
        Accessible.ignored: true
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, swatch.width)
        text: swatch.name
        font.pixelSize: 10
        elide: Text.ElideRight
        color: swatch.selected ? Ui.accentText : Ui.secondary
    }
}
