import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// Colour chords for the selected step: borrowed chords, substitutes and chords that lead into
// the next step, each heard in context (or tried in the running loop) and used.
ColumnLayout {
    id: colours
    required property ZaveProgressionEditorModel editor
    spacing: 6
    Layout.fillWidth: true
    Component.onCompleted: editor.colorCategory = "Borrow"

    ZaveControlGroup {
        Layout.fillWidth: true
        Repeater {
            model: colours.editor.colorCategories
            MechanicalButtonStyle {
                required property string modelData
                objectName: "progression.colorCategory." + modelData
                text: modelData
                compact: true
                active: colours.editor.colorCategory === modelData
                Accessible.selected: active
                onClicked: colours.editor.colorCategory = modelData
            }
        }
    }

    Repeater {
        model: colours.editor.colorSuggestions
        Item {
            id: card
            required property int index
            required property var modelData
            objectName: "progression.color." + index
            readonly property bool narrow: width < 300
            implicitHeight: cardContent.implicitHeight + 8
            Layout.fillWidth: true
            ZaveEquipmentSurface { anchors.fill: parent; base: ZaveStyle.controlFace; cornerRadius: 6 }
            Rectangle {
                x: 0
                y: 8
                width: 3
                height: parent.height - 16
                radius: 2
                color: ZaveStyle.gold
            }
            GridLayout {
                id: cardContent
                x: 10
                y: 4
                width: parent.width - 20
                columns: card.narrow ? 2 : 5
                rowSpacing: 2
                columnSpacing: 6
                Text {
                    text: card.modelData.label
                    textFormat: Text.PlainText
                    font: ZaveStyle.heading(18, "headline", true)
                    color: ZaveStyle.ink
                    Layout.row: 0
                    Layout.column: 0
                    Layout.fillWidth: card.narrow
                }
                Item {
                    visible: !card.narrow
                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 4
                }
                MechanicalButtonStyle {
                    objectName: "progression.color." + card.index + ".play"
                    symbol: "play.fill"
                    compact: true
                    implicitWidth: Math.max(26, implicitContentWidth + leftPadding + rightPadding)
                    Accessible.name: (colours.editor.transportRunning ? "Try in loop, " : "Hear in context, ")
                                     + card.modelData.label
                    Layout.row: card.narrow ? 1 : 0
                    Layout.column: card.narrow ? 0 : 2
                    onClicked: colours.editor.hearColor(card.index)
                }
                MechanicalButtonStyle {
                    objectName: "progression.color." + card.index + ".use"
                    text: "Use"
                    compact: true
                    Accessible.name: "Use chord, " + card.modelData.label
                    Layout.row: card.narrow ? 1 : 0
                    Layout.column: card.narrow ? 1 : 3
                    onClicked: colours.editor.useColor(card.index)
                }
                ZaveHelpButton {
                    title: card.modelData.origin
                    detail: card.modelData.detail
                    Layout.row: 0
                    Layout.column: card.narrow ? 1 : 4
                    Layout.alignment: Qt.AlignRight
                }
            }
        }
    }
}
