import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// Quarter or eighth notes at the global tempo.
ZavePowerButtonStyle {
    id: choice
    property real beatsPerNote: 1
    property string identifier
    readonly property bool quarters: beatsPerNote === 1
    signal chose(real beats)

    objectName: identifier
    prominent: false
    active: false
    implicitHeight: Math.max(44, implicitContentHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Scale note rate at global tempo"
    Accessible.description: quarters ? "Quarter notes" : "Eighth notes"
    contentItem: ZaveScaleChoiceLabel {
        title: choice.quarters ? "¼ notes" : "⅛ notes"
        color: choice.foreground
    }
    onClicked: menu.open()

    ScaleMenu {
        id: menu
        y: choice.height
        options: [
            { id: "1", title: "Quarter notes", isSelected: choice.quarters, accessibilityIdentifier: choice.identifier + ".quarter" },
            { id: "0.5", title: "Eighth notes", isSelected: choice.beatsPerNote === 0.5, accessibilityIdentifier: choice.identifier + ".eighth" }
        ]
        onChosen: id => choice.chose(Number(id))
    }
}
