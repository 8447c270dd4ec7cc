import QtQuick
import Veltrane.Style

// The lens's bass choice: the voicing's own bass (−1) or one of the twelve pitch classes.
Flow {
    id: picker
    property int value: -1
    signal chosen(int value)
    spacing: 6

    EquipmentLabel { text: "Bass note"; height: 44; verticalAlignment: Text.AlignVCenter }
    ZaveStableMenu {
        id: menu
        accessibilityIdentifier: "harmony.bassNote"
        accessibilityLabel: "Bass note"
        accessibilityValue: label.text
        signature: ZaveStyle.stableMenuSignature("lens-bass:" + picker.value)
        options: {
            const out = [{ id: "-1", title: "Voicing bass", isSelected: picker.value < 0 }]
            const names = ["C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"]
            for (let pc = 0; pc < 12; ++pc)
                out.push({ id: String(pc), title: names[pc], isSelected: picker.value === pc })
            return out
        }
        onSelected: id => picker.chosen(parseInt(id))
        implicitHeight: 44
        implicitWidth: label.implicitWidth + 34
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: picker.value < 0 ? "Voicing bass" : ["C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"][picker.value]
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: ZaveStyle.ink
        }
        ZaveSymbol {
            anchors.verticalCenter: parent.verticalCenter
            x: label.implicitWidth + 6
            name: "chevron.down"
            size: 10
            color: ZaveStyle.ink
        }
    }
}
