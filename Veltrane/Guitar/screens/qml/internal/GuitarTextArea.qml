import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A text area that grows over several lines, in the kit's input look.
T.TextArea {
    id: area
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    wrapMode: TextEdit.WrapAnywhere
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitWidth: 200
    implicitHeight: Math.max(66, contentHeight + topPadding + bottomPadding)
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    Accessible.name: placeholderText
    Text {
        x: area.leftPadding
        y: area.topPadding
        text: area.placeholderText
        font: area.font
        color: area.placeholderTextColor
        visible: !area.length && !area.preeditText
    }
    background: Rectangle {
        radius: 8
        color: ZaveStyle.inputFace
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? ZaveStyle.actionTint : ZaveStyle.rule
    }
}
