import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// One lesson time: the student's name, when and how long, and the entry's time zone.
T.AbstractButton {
    id: row
    property string name
    property string when
    property string zone
    implicitHeight: Math.max(44, lines.implicitHeight + 12)
    Layout.fillWidth: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + when + ", " + zone
    opacity: pressed ? 0.7 : 1
    contentItem: ColumnLayout {
        id: lines
        spacing: 2
        Text {
            objectName: "name"
            text: row.name
            textFormat: Text.PlainText
            font: ZaveStyle.body
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "when"
            text: row.when
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "zone"
            text: row.zone
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption2")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    background: Item { ZaveFocusRing { target: row } }
}
