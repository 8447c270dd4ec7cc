import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The large title at the top of a destination page; shrinks to half its size before it
// truncates.
Text {
    id: heading
    property string title
    objectName: "heading." + title
    text: title
    textFormat: Text.PlainText
    font: ZaveStyle.heading(ZaveStyle.isConsole ? 34 : 28, "title2", true)
    color: ZaveStyle.ink
    maximumLineCount: 1
    elide: Text.ElideRight
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: Math.max(1, Math.round(font.pixelSize / 2))
    Layout.fillWidth: true
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
