import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A list row that opens something: its title, an optional line under it, an optional text at
// the trailing side and a chevron, on the console's row face.
T.AbstractButton {
    id: row
    property string detail
    property string trailing
    property string symbol
    property bool chevron: true

    implicitWidth: content.implicitWidth + 24
    implicitHeight: Math.max(48, content.implicitHeight + 16)
    Layout.fillWidth: true
    Accessible.role: Accessible.Button
    Accessible.name: detail !== "" ? text + ", " + detail : text

    ZaveFocusRing { cornerRadius: 9 }

    background: Item {
        ZaveConsoleListRowFace {
            anchors.fill: parent
            visible: ZaveStyle.isConsole
        }
        Rectangle {
            anchors.fill: parent
            radius: 9
            visible: !ZaveStyle.isConsole
            color: row.down ? ZaveStyle.inputFace : "transparent"
            border.width: 1
            border.color: ZaveStyle.rule
        }
    }

    contentItem: RowLayout {
        id: content
        spacing: 10
        ZaveSymbol {
            visible: row.symbol !== ""
            name: row.symbol
            color: ZaveStyle.actionTint
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: row.text
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            // At the largest sizes the trailing text moves under the title, which keeps the width.
            Text {
                visible: row.trailing !== "" && ZaveStyle.largeText
                text: row.trailing
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: row.detail !== ""
                text: row.detail
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Text {
            visible: row.trailing !== "" && !ZaveStyle.largeText
            text: row.trailing
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
        }
        Text {
            visible: row.chevron
            text: "›"
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.mutedText
        }
    }
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
}
