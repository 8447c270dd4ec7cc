import QtQuick
import Veltrane.Style

// A power switch or other on/off key. A `prominent` key is the main key of its group: red on
// the original look, always lit on Black's dark caps, a green key on Cream. The style sets no
// font, padding or size: the label brings its own.
ZaveKeyStyle {
    id: control
    property bool prominent: false
    // Dark ink on Cream's green key, as on the rail's Play key (ivory on it read 2.5:1).
    foreground: ZaveStyle.isOriginal ? (active && !prominent ? ZaveStyle.darkInk : ZaveStyle.ink)
        : ZaveStyle.isBlack ? ZaveStyle.ink
        : ZaveStyle.darkInk

    padding: 0
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: pressed ? 0.7 : 1

    keycapLit: active || (ZaveStyle.isBlack && prominent)
    keycapGreen: prominent && ZaveStyle.isCream
    keycapAccent: prominent ? ZaveStyle.teal : ZaveStyle.gold
    flatRadius: prominent ? 10 : 6
    flatColor: prominent ? ZaveStyle.keyRed : (active ? ZaveStyle.gold : ZaveStyle.controlFace)
}
