import QtQuick
import Veltrane.Style

// The square "123" key that shows or hides the count labels of the notation.
ZavePowerButtonStyle {
    id: key
    property bool showsCounts: true
    signal toggled(bool showsCounts)

    text: "123"
    font: ZaveStyle.system(16, Font.DemiBold)
    implicitWidth: 44
    implicitHeight: 44
    active: showsCounts
    Accessible.name: "Show counts"
    readonly property string accessibleValue: showsCounts ? "On" : "Off"
    onClicked: toggled(!showsCounts)
}
