pragma Singleton
import QtQuick
import Veltrane.Style

// The console colour roles of the transport, tempo and mixer screens, resolved for the theme.
QtObject {
    readonly property color ivory: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)
    readonly property color consoleInk: ZaveStyle.palette("#131917", 0x25251F, 0x25251F)
    readonly property color amberAccent: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
    readonly property color signalRed: ZaveStyle.palette("#CB5227", 0xC35D36, 0xB35130)
    readonly property color surface: ZaveStyle.palette("#1B1F1D", 0x30312D, 0xD7CCB4)
    readonly property color activeGreen: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property color mutedText: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property color keyOffFace: ZaveStyle.palette("#262927", 0x42433B, 0xC6B99C)
    readonly property color dialBody: ZaveStyle.palette("#3A3C35", 0x5B5A4C, 0xF5ECD7)
    readonly property color sheetBackground: ZaveStyle.palette("#151917", 0x242523, 0xE5DDC9)
}
