import QtQuick
import Davezor.Ui

// Today's score, the week's focus, today's figures, the applications used and the totals.
Column {
    id: section

    required property QtObject settings
    readonly property var s: settings.stats

    width: parent ? parent.width : 0
    spacing: 16

    function tint(name) {
        switch (name) {
        case "green": return Ui.green
        case "blue": return Ui.blue
        case "orange": return Ui.orange
        case "red": return Ui.red
        case "teal": return Ui.teal
        default: return Ui.accent
        }
    }

    component Tiles: Row {
        id: tiles
        property var list: []
        width: parent ? parent.width : 0
        spacing: 14
        Repeater {
            model: tiles.list
            StatTile {
                required property var modelData
                objectName: "tile"
                width: (tiles.width - 28) / 3
                title: modelData.title
                value: modelData.value
                symbol: modelData.symbol
                tint: section.tint(modelData.tint)
            }
        }
    }

    Card {
        title: "护眼评分"
        Row {
            spacing: 18
            ScoreRing {
                objectName: "scoreRing"
                anchors.verticalCenter: parent.verticalCenter
                score: section.s.score
                scoreText: section.s.scoreText
                tint: section.tint(section.s.scoreTint)
                size: 92
                lineWidth: 8
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "scoreLabel"
                    text: section.s.scoreLabel
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ui.primary
                }
                Text {
                    objectName: "breakdown"
                    text: section.s.breakdown
                    font.pixelSize: 11
                    color: Ui.secondary
                }
                Text {
                    objectName: "sessions"
                    text: section.s.sessions
                    font.pixelSize: 11
                    color: Ui.secondary
                }
            }
        }
    }

    Card {
        title: "最近 7 天专注时长"
        TrendChart {
            objectName: "trend"
            visible: section.s.hasChart
            bars: section.s.trend
            barHeight: 78
            topLabel: section.s.trendTop
            middleLabel: section.s.trendMiddle
        }
        Text {
            objectName: "noTrend"
            visible: !section.s.hasChart
            text: Ui.t("还没有足够的数据")
            font.pixelSize: 12
            color: Ui.secondary
        }
    }

    Card {
        title: "今日"
        Column {
            width: parent.width
            spacing: 14
            Tiles { list: section.s.today.slice(0, 3) }
            RowDivider {}
            Tiles { list: section.s.today.slice(3, 6) }
        }
    }

    Card {
        title: "今日应用使用"
        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: section.s.usage
                UsageBar {
                    required property var modelData
                    objectName: "usageBar"
                    label: modelData.label
                    fraction: modelData.fraction
                    trailing: modelData.trailing
                }
            }
            Text {
                objectName: "noUsage"
                visible: section.s.usage.length === 0
                text: Ui.t("专注期间才会统计，先去工作一会儿吧")
                font.pixelSize: 12
                color: Ui.secondary
            }
        }
    }

    Card {
        title: "累计"
        Tiles { list: section.s.totals }
    }

    Row {
        spacing: 8
        SmallButton {
            objectName: "resetToday"
            title: Ui.t("重置今日数据")
            onActivated: section.settings.resetToday()
        }
        SmallButton {
            objectName: "resetAll"
            title: Ui.t("重置全部数据")
            onActivated: section.settings.resetAll()
        }
    }
}
