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
    readonly property real symbolSpace: symbol !== "" ? Math.ceil(glyph.advanceWidth) + (text !== "" ? 6 : 0) : 0
    // The width of the text on one line, as the caption lays it out: a font's metrics can come
    // out a point narrower (the console serif at the largest sizes), and the caption then wraps
    // a label that had the room.
    readonly property real naturalWidth: Math.ceil(ZaveStyleResolver.naturalWidth(font, text)) + 1
    readonly property real textWidth: text !== "" ? Math.max(0, Math.min(naturalWidth, width - symbolSpace)) : 0
    readonly property real contentX: horizontalAlignment === Text.AlignLeft ? 0
                                     : Math.max(0, (width - symbolSpace - textWidth) / 2)

    implicitWidth: symbolSpace + (text !== "" ? naturalWidth : 0)
    implicitHeight: Math.max(symbol !== "" ? glyph.implicitHeight : 0, text !== "" ? caption.height : 0)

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
