import QtQuick
import Veltrane.Style

// A symbol by name, drawn from the bundled icon font at `size` points. A name the table
// lacks draws nothing. Decorative: the control it belongs to carries the label, so it is not
// exposed to assistive tools. Every size is a copy of one face of the icon font (see ZaveGlyph).
ZaveGlyph {
    id: symbol
    property string name
    property real size: 17
    color: ZaveStyle.ink
    text: ZaveStyleResolver.symbol(name)
    font.family: "Material Icons"
    // The icon font's glyphs sit inside their em box: a little larger matches text of `size`.
    font.pixelSize: Math.max(1, Math.round(size * 1.2))
}
