import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A line of plain text on a teacher screen, wrapping, in one of the type styles
// ("body", "caption", "footnote", "subheadline").
Text {
    property string style: "body"
    property bool muted: false
    property bool warning: false
    textFormat: Text.PlainText
    font: style === "body" ? ZaveStyle.body : ZaveStyle.textStyleFont(style)
    color: warning ? ZaveStyle.red : (muted ? ZaveStyle.mutedText : ZaveStyle.ink)
    wrapMode: Text.Wrap
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
