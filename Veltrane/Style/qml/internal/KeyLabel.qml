import QtQuick
import Veltrane.Style

// A key's label: an optional symbol and the text, centred, wrapping rather than cut.
Item {
    id: label
    property string text
    property string symbol
    property color color: ZaveStyle.ink
    property font font: ZaveStyle.control
    property int horizontalAlignment: Text.AlignHCenter
    readonly property real symbolSpace: symbol !== "" ? Math.ceil(glyphMetrics.advanceWidth) + (text !== "" ? 6 : 0) : 0
    readonly property real textWidth: text !== "" ? Math.max(0, Math.min(natural.advanceWidth + 1, width - symbolSpace)) : 0
    readonly property real contentX: horizontalAlignment === Text.AlignLeft ? 0
                                     : Math.max(0, (width - symbolSpace - textWidth) / 2)

    implicitWidth: symbolSpace + (text !== "" ? Math.ceil(natural.advanceWidth + 1) : 0)
    implicitHeight: Math.max(symbol !== "" ? glyph.implicitHeight : 0, text !== "" ? caption.height : 0)

    // The width of the text on one line, whatever width it is given.
    TextMetrics {
        id: natural
        font: label.font
        text: label.text
    }
    TextMetrics {
        id: glyphMetrics
        font: glyph.font
        text: glyph.text
    }
    ZaveSymbol {
        id: glyph
        objectName: "symbol"
        visible: label.symbol !== ""
        x: label.contentX
        anchors.verticalCenter: parent.verticalCenter
        name: label.symbol
        size: label.font.pixelSize
        color: label.color
    }
    Text {
        id: caption
        objectName: "label"
        visible: label.text !== ""
        x: label.contentX + label.symbolSpace
        width: label.textWidth
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        color: label.color
        font: label.font
        wrapMode: Text.Wrap
        horizontalAlignment: label.horizontalAlignment
    }
}
