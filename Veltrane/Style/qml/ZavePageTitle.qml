import QtQuick
import Veltrane.Style

// The large title at the top of a destination page. In a window of compact height it shows
// nothing and takes no space; a long title shrinks to half its size, then truncates.
Text {
    id: pageTitle
    property string title
    // A window as short as a phone held sideways.
    readonly property bool compactHeight: Window.height > 0 && Window.height < 480

    objectName: "heading." + title
    visible: !compactHeight
    text: title
    textFormat: Text.PlainText
    // It grows with every text size, so it never comes out smaller than the text below it.
    font: ZaveStyle.heading(ZaveStyle.isConsole ? 34 : 28, "title2")
    color: ZaveStyle.ink
    maximumLineCount: 1
    elide: Text.ElideRight
    fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, Math.floor(font.pixelSize / 2))
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
