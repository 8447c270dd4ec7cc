import QtQuick
import Veltrane.Style

// A text field in the shared input look that grows downward with its text. Tab and Shift+Tab
// move to the next and previous control, as in every other field, instead of typing a tab.
ZaveTextArea {
    id: area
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
    background: InputFace { control: area }
    Keys.onTabPressed: event => area.moveFocus(event, true)
    Keys.onBacktabPressed: event => area.moveFocus(event, false)

    function moveFocus(event, forward) {
        const next = area.nextItemInFocusChain(forward)
        if (next && next !== area)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }
}
