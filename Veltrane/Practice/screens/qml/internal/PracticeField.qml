import QtQuick
import Veltrane.Style

// A text field in the shared input look that grows downward with its text, between
// `minimumLines` and `maximumLines` (0: no limit). What is typed goes to `edited`; the shown
// text follows `value`, so a change the session refuses falls back at once.
ZaveTextArea {
    id: field
    property string value
    property int minimumLines: 1
    property int maximumLines: 0
    signal edited(string text)

    text: value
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
    readonly property real lineHeight: ZaveStyleResolver.lineSpacing(field.font)
    implicitHeight: {
        let content = Math.max(contentHeight, minimumLines * lineHeight)
        if (maximumLines > 0)
            content = Math.min(content, maximumLines * lineHeight)
        return Math.max(44, content + topPadding + bottomPadding)
    }
    opacity: enabled ? 1 : 0.55
    Accessible.name: placeholderText
    onTextChanged: if (text !== value) field.edited(text)
    Keys.onTabPressed: event => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
    Keys.onBacktabPressed: event => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }
    ZaveFocusRing { cornerRadius: 5 }
    background: Rectangle {
        radius: 5
        color: ZaveStyle.inputFace
        border.width: 1
        border.color: ZaveStyle.rule
        Accessible.ignored: true
    }
}
