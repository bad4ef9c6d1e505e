import QtQuick
import Davezor.Ui

// The hairline between two rows of a card.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: Ui.alpha(Ui.primary, 0.08)
}
