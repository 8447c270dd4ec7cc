import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A one-line text field in the kit's input look, with its focus ring.
T.TextField {
    id: field
    implicitWidth: 220
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    padding: 10
    font: ZaveStyle.bodyFont(-1)
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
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
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: field.text.length === 0 && !field.preeditText
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 8
        color: ZaveStyle.inputFace
        border.width: 1
        border.color: ZaveStyle.rule
        ZaveFocusRing { target: field; cornerRadius: 8 }
    }
}
