import QtQuick
import Veltrane.Style

// The label of a disclosure group on the wrap-up pages.
Text {
    textFormat: Text.PlainText
    font: ZaveStyle.control
    color: ZaveStyle.ink
    wrapMode: Text.Wrap
}
