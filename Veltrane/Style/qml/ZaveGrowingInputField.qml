import QtQuick
import QtQuick.Controls.Basic
import Veltrane.Style

// A text field in the shared input look that grows downward with its text.
TextArea {
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    wrapMode: TextEdit.Wrap
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.55
    Accessible.name: placeholderText
    background: InputFace {}
}
