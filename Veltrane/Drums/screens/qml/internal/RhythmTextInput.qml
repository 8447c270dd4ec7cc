import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A text field of the groove settings: the input face, the control font, a placeholder, and
// (with `multiline`) lines that wrap and grow.
T.TextArea {
    id: field
    property bool multiline: false
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    wrapMode: multiline ? TextEdit.Wrap : TextEdit.NoWrap
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitWidth: 200
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    activeFocusOnTab: true
    Accessible.name: placeholderText
    // One line: Return ends the edit instead of breaking the line.
    Keys.onReturnPressed: (event) => { event.accepted = !multiline; if (!multiline) focus = false }
    Keys.onTabPressed: (event) => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
    Keys.onBacktabPressed: (event) => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }

    Text {
        x: field.leftPadding
        y: field.topPadding
        visible: field.text === "" && !field.activeFocus
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
    }
    background: Rectangle {
        radius: 8
        color: ZaveStyle.inputFace
        border.width: 1
        border.color: ZaveStyle.rule
        ZaveFocusRing { target: field; cornerRadius: 8 }
    }
}
