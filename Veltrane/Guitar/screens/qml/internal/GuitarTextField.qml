import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A text field in the kit's input look: the control font on a filled rounded face with a
// hairline border, at least 44 points high.
T.TextField {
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
    implicitWidth: 200
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: placeholderText
    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: field.verticalAlignment
        visible: !field.length && !field.preeditText
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        color: ZaveStyle.inputFace
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? ZaveStyle.actionTint : ZaveStyle.rule
    }
}
