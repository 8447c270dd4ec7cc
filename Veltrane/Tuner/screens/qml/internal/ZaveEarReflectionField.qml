import QtQuick
import Veltrane.Style

// A text field in the shared input look that grows downward with its text; `textEdited`
// comes only from typing, never from the text the exercise sets.
ZaveTextArea {
    id: field
    signal textEdited()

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
    implicitHeight: Math.max(88, contentHeight + topPadding + bottomPadding)
    Accessible.name: placeholderText
    onTextChanged: if (activeFocus) textEdited()
    ZaveFocusRing { cornerRadius: 5 }
    background: Rectangle {
        radius: 5
        color: ZaveStyle.inputFace
        border.width: 1
        border.color: ZaveStyle.rule
    }
}
