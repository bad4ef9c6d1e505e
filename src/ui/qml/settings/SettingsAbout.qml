import QtQuick
import Davezor.Ui

// The version, what the program sets out to do, and where it keeps its files.
Column {
    id: section

    required property QtObject settings

    width: parent ? parent.width : 0
    spacing: 16

    Card {
        title: "Davezor"
        Row {
            spacing: 14
            SymbolBadge {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "eye.circle.fill"
                tint: Ui.accent
                size: 52
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: "Davezor"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Ui.primary
                }
                Text {
                    objectName: "version"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: section.settings.fixed.version
                    font.pixelSize: 11
                    color: Ui.secondary
                }
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: Ui.t("原生 Linux 托盘护眼提醒，基于 Qt 构建")
                    font.pixelSize: 11
                    color: Ui.secondary
                }
            }
        }
    }

    Card {
        title: "设计取向"
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: [
                    "只驻留系统托盘，没有任务栏窗口，也不打扰你的工作流",
                    "休息前先给预告，让你把手上的句子写完",
                    "开会、录屏、全屏、看视频、人不在 —— 这几种情况自动安静",
                    "休息按 20-20-20 护眼法设计：看远处、眨眼、活动",
                    "护眼评分用来看趋势，不是用来评判生产力"
                ]
                Row {
                    id: bullet
                    required property string modelData
                    objectName: "bullet"
                    width: parent.width
                    spacing: 8
                    Text {
                        y: 2
                        Accessible.ignored: true
                        text: Ui.glyph("checkmark.circle.fill")
                        font.family: Ui.iconFamily
                        font.pixelSize: 13
                        color: Ui.accent
                    }
                    Text {
                        width: parent.width - 21
                        Accessible.role: Accessible.StaticText
                        Accessible.name: Ui.t(bullet.modelData)
                        text: Ui.phrases(Ui.t(bullet.modelData))
                        font.pixelSize: 12
                        color: Ui.primary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    Card {
        title: "文件位置"
        Repeater {
            model: [section.settings.fixed.configLine, section.settings.fixed.autostartLine]
            TextEdit {
                required property string modelData
                objectName: "fileLocation"
                Accessible.role: Accessible.EditableText
                Accessible.name: text
                Accessible.readOnly: true
                width: parent.width
                text: modelData
                readOnly: true
                selectByMouse: true
                font.pixelSize: 11
                font.family: "monospace"
                color: Ui.secondary
                wrapMode: TextEdit.Wrap
            }
        }
        // Storage problems follow the places they concern, as warnings.
        Repeater {
            model: section.settings.view.storageLines || []
            Row {
                required property string modelData
                objectName: "storageProblem"
                width: parent.width
                spacing: 6
                Text {
                    objectName: "storageProblemSymbol"
                    Accessible.ignored: true
                    text: Ui.glyph("exclamationmark.circle.fill")
                    font.family: Ui.iconFamily
                    font.pixelSize: 13
                    color: Ui.warningText
                }
                Text {
                    objectName: "storageProblemText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.description: Ui.t("文件位置")
                    width: parent.width - 19
                    text: parent.modelData
                    font.pixelSize: 12
                    color: Ui.primary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
