import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A borderless row that fills its width: an optional symbol, the title (wrapping), and a
// chevron when it opens something.
T.AbstractButton {
    id: row
    property string symbol
    property bool chevron: false
    property string hint
    implicitHeight: Math.max(44, content.implicitHeight + 12)
    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: hint
    opacity: pressed ? 0.7 : (enabled ? 1 : 0.45)
    contentItem: RowLayout {
        id: content
        spacing: 8
        ZaveSymbol {
            visible: row.symbol !== ""
            name: row.symbol
            size: 17
            color: ZaveStyle.actionTint
            Layout.preferredWidth: 20
        }
        Text {
            objectName: "label"
            text: row.text
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: row.symbol !== "" ? ZaveStyle.actionTint : ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ZaveSymbol {
            visible: row.chevron
            name: "chevron.right"
            size: 12
            color: ZaveStyle.mutedText
        }
    }
    background: Item { ZaveFocusRing { target: row } }
}
