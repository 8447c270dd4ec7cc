import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A wrapping caption line of the speech screens.
Text {
    property string textStyle: "caption"
    textFormat: Text.PlainText
    font: ZaveStyle.textStyleFont(textStyle)
    color: ZaveStyle.ink
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
