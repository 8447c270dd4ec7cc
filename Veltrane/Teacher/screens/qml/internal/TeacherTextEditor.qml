import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A titled multi-line text editor on a teacher sheet, at least `minimumHeight` tall; Tab moves
// on instead of typing a tab.
ZaveSection {
    id: block
    property alias text: area.text
    property alias editor: area
    property string editorName
    property real minimumHeight: 140
    signal edited(string text)

    ZaveGrowingInputField {
        id: area
        objectName: block.editorName
        font: ZaveStyle.body
        padding: 6
        implicitHeight: Math.max(block.minimumHeight, contentHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        Accessible.name: block.title
        onTextChanged: if (activeFocus) block.edited(text)
        ZaveFocusRing { cornerRadius: 5 }
        Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }
}
