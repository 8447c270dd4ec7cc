import QtQuick
import Veltrane.Style

// A multi-line field that grows between `minimumLines` and `maximumLines` and then scrolls
// within them. What is typed goes to `edited`; the shown text follows `value`, and the host
// calls `showValue()` when the session refused an edit so the stored text shows again.
ZaveTextArea {
    id: field
    property string value
    property int minimumLines: 1
    property int maximumLines: 0
    // The shared input look; without it the field is plain text on the card.
    property bool inputLook: true
    signal edited(string text)

    function showValue() {
        if (text !== value)
            text = Qt.binding(() => field.value)
    }

    text: value
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    wrapMode: TextEdit.Wrap
    leftPadding: inputLook ? 10 : 2
    rightPadding: inputLook ? 10 : 2
    topPadding: 8
    bottomPadding: 8
    clip: true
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
        color: field.inputLook ? ZaveStyle.inputFace : "transparent"
        border.width: field.inputLook ? 1 : 0
        border.color: ZaveStyle.rule
        Accessible.ignored: true
    }
}
