import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// The Harmony page's chord layer sheet, loaded when first opened: the chord level and, for
// open chords, the family.
ZaveSheet {
    id: sheet
    // The Harmony page that opens it.
    required property Item page

    objectName: "harmony.layerSheet"
    title: "Chord layer"
    cancelText: "Cancel"
    cancelName: "harmony.layer.cancel"
    onClosed: page.showsChordLayer = false
    ColumnLayout {
        spacing: 6
        Layout.fillWidth: true
        Layout.margins: 16
        EquipmentLabel { text: "Chord layer" }
        Repeater {
            model: ["Triads", "7ths", "Open"]
            delegate: HarmonyChoiceRow {
                required property int index
                required property string modelData
                objectName: "harmony.layer.level." + index
                title: modelData
                selected: page.harmony.chordLevel === index
                onClicked: {
                    page.harmony.chooseLevel(index)
                    sheet.close()
                }
            }
        }
        EquipmentLabel {
            visible: page.harmony.chordLevel === 2
            text: "Open family"
            Layout.topMargin: 8
        }
        Repeater {
            model: page.harmony.chordLevel === 2 ? ["Spacious", "Suspended", "Lush"] : []
            delegate: HarmonyChoiceRow {
                required property int index
                required property string modelData
                objectName: "harmony.layer.family." + index
                title: modelData
                selected: page.harmony.openFamily === index
                onClicked: {
                    page.harmony.chooseFamily(index)
                    sheet.close()
                }
            }
        }
    }
}
