import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// The inversion of the selected chord: "Inversion N" (root position reads 1) and a stepper over
// the chord's tones, at most six. Moving it drops a fixed bass note.
RowLayout {
    id: row
    required property ZaveProgressionEditorModel editor
    property string identifier
    spacing: 8
    Layout.fillWidth: true
    Text {
        text: "Inversion " + (row.editor.inversion + 1)
        textFormat: Text.PlainText
        font: ZaveStyle.controlFont(Font.Normal, true)
        color: ZaveStyle.ink
        Layout.fillWidth: true
    }
    ZaveStepper {
        objectName: row.identifier
        from: 0
        to: row.editor.inversionMax
        value: row.editor.inversion
        textFromValue: function (value) { return String(value + 1) }
        valueFromText: function (text) {
            const number = Number(String(text).trim())
            return isFinite(number) ? Math.round(number) - 1 : value
        }
        Accessible.name: "Inversion " + (row.editor.inversion + 1)
        onValueModified: row.editor.chooseInversion(value)
    }
}
