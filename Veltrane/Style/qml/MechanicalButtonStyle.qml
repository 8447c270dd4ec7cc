import QtQuick
import Veltrane.Style

// An ordinary console key: a keycap on the consoles, a flat charcoal key on the original
// look that turns gold when `active`. `compact` gives the smaller padding of dense rows; a
// `destructive` key reads red in every theme.
ZaveKeyStyle {
    id: control
    property bool compact: false
    property bool destructive: false
    foreground: destructive ? ZaveStyle.red
        : ZaveStyle.isOriginal ? (active ? ZaveStyle.darkInk : ZaveStyle.ink)
        : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: compact ? 9 : 12
    rightPadding: compact ? 9 : 12
    topPadding: compact ? 5 : 8
    bottomPadding: compact ? 5 : 8
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    // A disabled key fades as the platform fades a disabled button.
    opacity: pressed ? 0.85 : (enabled ? 1 : 0.45)

    flatColor: active ? ZaveStyle.gold : ZaveStyle.controlFace
    flatBorderWidth: 1
    flatBorderColor: ZaveStyle.rule
    showsFocusRing: true
}
