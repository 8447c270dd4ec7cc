pragma Singleton
import QtQuick
import Veltrane.Style

// The rhythm screen's colours, each one value per look (original, dark consoles, light console).
QtObject {
    readonly property color cream: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)
    readonly property color gold: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
    readonly property color muted: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    // Gold and muted for text: on the light console's panel and keys the fills above read under
    // 4.5:1.
    readonly property color goldText: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0x5C3A0C)
    readonly property color mutedText: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x4E483B)
    readonly property color darkInk: ZaveStyle.palette("#131917", 0x25251F, 0x25251F)
    readonly property color raised: ZaveStyle.palette("#262927", 0x42433B, 0xC6B99C)
    readonly property color panel: ZaveStyle.palette("#1B1F1D", 0x30312D, 0xD7CCB4)
    readonly property color teal: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property color brick: ZaveStyle.palette("#CB5227", 0xC35D36, 0xB35130)
    readonly property color sage: ZaveStyle.palette("#9DB69F", 0xACB9A0, 0x57776B)

    function faded(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }
}
