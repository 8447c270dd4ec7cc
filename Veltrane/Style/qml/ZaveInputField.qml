import QtQuick
import QtQuick.Controls.Basic
import Veltrane.Style

// The look of a single-line text field: no platform border, the control font, 10 points in
// from the sides and 8 from the top and bottom, at least 44 points high.
TextField {
    id: field
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.55
    Accessible.name: placeholderText
    background: InputFace { control: field }
}
