import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens

// The Harmony page's progression section, loaded by the page when progression is first
// shown: the summary with its presets and score, and the fold with the progression editor.
ColumnLayout {
    // The Harmony page that shows the section.
    required property Item page

    spacing: 8
    ZavePanel {
        objectName: "harmony.progression.panel"
        visible: !page.progressionExpanded
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            EquipmentLabel {
                objectName: "harmony.progression.summaryHeading"
                text: page.harmony.summaryHeading
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.fillWidth: true
            }
            T.AbstractButton {
                id: presetsButton
                objectName: "harmony.progression.presets"
                implicitWidth: presetsRow.implicitWidth + 12
                implicitHeight: Math.max(44, presetsRow.implicitHeight)
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "Presets"
                Accessible.description: "Replace the current progression with a preset in the selected key"
                onClicked: {
                    if (!menu)
                        menu = presetsMenu.createObject(presetsButton)
                    menu.popup(presetsButton, 0, height)
                }
                // The menu is made when first opened, and then kept.
                property QtObject menu: null
                background: Item {}
                ZaveFocusRing { cornerRadius: 6 }
                contentItem: RowLayout {
                    id: presetsRow
                    spacing: 4
                    ZaveSymbol {
                        name: "list.bullet"
                        size: 13
                        color: ZaveStyle.actionTint
                    }
                    Text {
                        text: "Presets"
                        textFormat: Text.PlainText
                        font: ZaveStyle.compact(12, "caption", Font.DemiBold)
                        color: ZaveStyle.actionTint
                    }
                }
                Component {
                    id: presetsMenu
                    ZaveMenu {
                        Repeater {
                            model: page.harmony.presetTitles
                            delegate: ZaveMenuItem {
                                required property int index
                                required property string modelData
                                objectName: "harmony.progression.presets." + index
                                text: modelData
                                onTriggered: page.harmony.choosePreset(index)
                            }
                        }
                    }
                }
            }
        }
        ZaveProgressionPlaybackScore {
            labels: page.harmony.scoreLabels
            soundingStep: page.harmony.soundingStep
            accessibleName: page.harmony.scoreAccessibleName
            accessibleValue: page.harmony.scoreAccessibleValue
        }
    }
    HarmonyFoldout {
        title: page.progressionExpanded ? "Done editing" : "Edit progression"
        icon: "music.note.list"
        identifier: "harmony.progression.expand"
        expanded: page.progressionExpanded
        onToggled: page.progressionExpanded = !page.progressionExpanded
        content: Component {
            ZaveProgressionEditor { session: page.session }
        }
        onExpandedChanged: if (expanded) {
            page.focusEditor("progression")
            Qt.callLater(function () {
                if (page.progressionExpanded)
                    page.editorReady("progression")
            })
        }
    }
}
