import QtQuick
import Veltrane.Style

// A small utility key of the transport and mixer: a keycap on the consoles (ivory when it
// `keepsIvory`, even on Black), no face on the original look.
ZaveKeyStyle {
    id: control
    foreground: ZaveStyle.isOriginal ? ZaveStyle.ink
        : keepsIvory ? ZaveStyle.darkInk
        : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    padding: 0
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    keycapLit: false
    hasFlatFace: false
}
