import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// Note names or scale degrees on keys and frets.
ZavePowerButtonStyle {
    id: choice
    property bool showsDegrees: false
    property string identifier
    property string label
    signal chose(bool degrees)

    objectName: identifier
    prominent: false
    active: false
    implicitHeight: Math.max(44, implicitContentHeight)
    Layout.fillWidth: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.description: showsDegrees ? "Degrees" : "Notes"
    contentItem: ZaveScaleChoiceLabel {
        title: choice.showsDegrees ? "Degrees" : "Notes"
        color: choice.foreground
    }
    onClicked: menu.open()

    ScaleMenu {
        id: menu
        y: choice.height
        options: [
            { id: "notes", title: "Notes", isSelected: !choice.showsDegrees, accessibilityIdentifier: choice.identifier + ".notes" },
            { id: "degrees", title: "Degrees", isSelected: choice.showsDegrees, accessibilityIdentifier: choice.identifier + ".degrees" }
        ]
        onChosen: id => choice.chose(id === "degrees")
    }
}
