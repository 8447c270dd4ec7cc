import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The bass note of a chord or drone: the voicing's own lowest note (a negative value) or one
// of the twelve pitch classes below it. The owner keeps the value.
ZaveStableMenu {
    id: picker
    property int value: -1
    property bool compact: false
    readonly property var names: ["C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"]
    readonly property string shown: value < 0 ? "Voicing bass" : names[value % 12]
    signal chosen(int value)

    accessibilityIdentifier: "harmony.bassNote"
    accessibilityLabel: "Bass note"
    accessibilityValue: shown + ". Use the voicing's lowest note, or add a chosen note below the chord."
    signature: ZaveStyle.stableMenuSignature("bass:" + value)
    options: {
        const out = [{ id: "-1", title: "Voicing bass", isSelected: false, accessibilityIdentifier: "harmony.bassNote.voicing" }]
        for (let pc = 0; pc < 12; ++pc)
            out.push({ id: String(pc), title: names[pc], isSelected: false, accessibilityIdentifier: "harmony.bassNote." + pc })
        return out
    }
    onSelected: id => picker.chosen(parseInt(id))
    implicitHeight: Math.max(44, bassRow.implicitHeight)
    implicitWidth: bassRow.implicitWidth + 16
    Layout.fillWidth: !compact

    RowLayout {
        id: bassRow
        x: 8
        width: picker.width - 16
        height: picker.height
        spacing: 6
        Text {
            objectName: "harmony.bassNote.label"
            text: picker.value < 0 ? "Voicing bass" : "Bass: " + picker.shown
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold, true)
            color: ZaveStyle.actionTint
            maximumLineCount: 1
            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.7))
        }
        ZaveSymbol {
            name: "chevron.down"
            size: 10
            color: ZaveStyle.actionTint
        }
        Item { Layout.fillWidth: true }
    }
}
