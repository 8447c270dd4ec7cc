import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The heading at the top of a page or sheet: an eyebrow caption (left out when it repeats
// the title), the title in the heading face, an optional subtitle, and the red-marked rule.
ColumnLayout {
    id: heading
    property string eyebrow
    property string title
    property string subtitle

    spacing: 6

    EquipmentLabel {
        objectName: "eyebrow"
        visible: heading.eyebrow !== heading.title && heading.eyebrow !== ""
        text: heading.eyebrow
        Layout.fillWidth: true
    }
    Text {
        objectName: "title"
        text: heading.title
        textFormat: Text.PlainText
        font: ZaveStyle.adjusted(ZaveStyle.heading(22, "title2"), { letterSpacing: -1 })
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        objectName: "subtitle"
        visible: heading.subtitle !== ""
        text: heading.subtitle
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Item {
        objectName: "rule"
        Accessible.ignored: true
        Layout.fillWidth: true
        Layout.topMargin: 6 - 1
        implicitHeight: 3
        Rectangle {
            width: parent.width
            height: 1
            y: 1
            color: ZaveStyle.rule
        }
        Rectangle {
            objectName: "ruleMark"
            width: 64
            height: 3
            color: ZaveStyle.red
        }
    }
}
