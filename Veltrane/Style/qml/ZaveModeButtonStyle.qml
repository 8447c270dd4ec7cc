import QtQuick
import Veltrane.Style

// A mode key: a keycap lit red on the consoles; on the original look a dark key that turns a
// deep red when `active`.
ZaveKeyStyle {
    id: control
    foreground: ZaveStyle.isOriginal || ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitHeight: Math.max(44, implicitContentHeight)
    opacity: pressed ? 0.7 : 1

    keycapAccent: ZaveStyle.red
    flatRadius: 8
    flatColor: active ? ZaveStyle.keyRed : ZaveStyle.panelFace
    flatBorderWidth: 1
    flatBorderColor: active ? ZaveStyle.keyRed : ZaveStyle.rule
}
