import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The progression as a compact score, four chords to a row, the sounding chord lit in gold.
// It only shows; the caller hands it the labels and the sounding step.
ColumnLayout {
    id: score
    property var labels: []
    property int soundingStep: -1
    property string accessibleName
    property string accessibleValue
    readonly property color playingGold: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    readonly property color captionColour: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)
    readonly property color labelColour: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)

    objectName: "harmony.progression.chords"
    spacing: 8
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName
    Accessible.description: accessibleValue

    Repeater {
        model: Math.ceil(score.labels.length / 4)
        delegate: RowLayout {
            id: row
            required property int index
            spacing: 0
            Layout.fillWidth: true
            Repeater {
                model: 4
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property int step: row.index * 4 + index
                    readonly property bool filled: step < score.labels.length
                    readonly property bool sounding: filled && step === score.soundingStep
                    objectName: filled ? "harmony.progression.score." + step : ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: Math.max(64, cellColumn.implicitHeight + 8)
                    Accessible.ignored: true

                    Rectangle {
                        objectName: "playing"
                        anchors.fill: parent
                        radius: 6
                        visible: cell.sounding
                        color: Qt.rgba(score.playingGold.r, score.playingGold.g, score.playingGold.b, 0.16)
                        border.width: 2
                        border.color: score.playingGold
                    }
                    Rectangle {
                        visible: cell.index > 0
                        width: 1
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        color: ZaveStyle.rule
                    }
                    Column {
                        id: cellColumn
                        visible: cell.filled
                        anchors.centerIn: parent
                        width: parent.width - 8
                        spacing: 5
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: String(cell.step + 1)
                            textFormat: Text.PlainText
                            font: ZaveStyle.system(11, Font.Medium)
                            color: score.captionColour
                        }
                        Text {
                            objectName: "label"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: cell.filled ? score.labels[cell.step] : ""
                            textFormat: Text.PlainText
                            font: ZaveStyle.compact(20, "title3", Font.DemiBold)
                            color: cell.sounding ? score.playingGold : score.labelColour
                            maximumLineCount: 1
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.4))
                        }
                    }
                }
            }
        }
    }
}
