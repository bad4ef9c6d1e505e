import QtQuick
import Davezor.Ui

// A drop-down over `options` ({value, title}) showing the entry whose value is `value`.
DropDown {
    id: picker

    property var options: []
    property var value
    signal picked(var value)

    function indexOf(v) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === v) return i
        }
        return -1
    }

    model: options
    textRole: "title"
    currentIndex: indexOf(value)
    displayText: currentIndex >= 0 ? options[currentIndex].title : ""
    onActivated: (index) => picker.picked(options[index].value)
}
