import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A titled multi-line input of the wrap-up editor: the caption title, then the text in the
// kit's input face, at least 72 points tall for the notes and 110 for anything else.
ColumnLayout {
    id: block
    property string title
    property string text
    // "recap" or "notes": names the field for focus and tests.
    property string field
    readonly property alias editor: area
    signal edited(string text)

    spacing: 6
    Layout.fillWidth: true

    Text {
        text: block.title
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveGrowingInputField {
        id: area
        objectName: "lesson.field." + block.field
        text: block.text
        font: ZaveStyle.body
        padding: 6
        implicitHeight: Math.max(block.field === "notes" ? 72 : 110, contentHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        Accessible.name: block.title
        Accessible.description: "Type or paste your words. They stay editable."
        onTextChanged: if (activeFocus && text !== block.text) block.edited(text)
        ZaveFocusRing { cornerRadius: 5 }
        // Tab moves on to the next control, as in every other field, rather than typing a tab.
        Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }
}
