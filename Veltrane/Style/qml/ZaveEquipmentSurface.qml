import QtQuick
import Veltrane.Style

// An equipment surface placed behind content: the base colour in a rounded rectangle, with
// the slate (Black) or charcoal texture (Walnut) over it, a bevelled border and a shadow on
// the consoles. The original look shows the base colour only.
Item {
    id: surface
    property color base: ZaveStyle.panelFace
    property real cornerRadius: 4

    ZaveSurfaceCanvas {
        objectName: "surface"
        x: -shadowMargin
        y: -shadowMargin
        width: surface.width + 2 * shadowMargin
        height: surface.height + 2 * shadowMargin
        shadowMargin: 4
        base: surface.base
        cornerRadius: surface.cornerRadius
        material: ZaveStyle.isBlack ? "slate" : (ZaveStyle.isWalnut ? "charcoal" : "")
        bevel: ZaveStyle.isConsole
        bevelBottom: ZaveStyle.darkInk
        shadowOpacity: ZaveStyle.isConsole ? 0.25 : 0
    }
}
