pragma Singleton
import QtQuick
import Veltrane.Style

// The console colour roles of the transport, tempo and mixer screens: the style's own colours,
// under the names these screens use.
QtObject {
    readonly property color ivory: ZaveStyle.ink
    readonly property color consoleInk: ZaveStyle.darkInk
    readonly property color amberAccent: ZaveStyle.gold
    readonly property color signalRed: ZaveStyle.red
    readonly property color surface: ZaveStyle.panelFace
    readonly property color activeGreen: ZaveStyle.teal
    readonly property color mutedText: ZaveStyle.mutedText
    readonly property color keyOffFace: ZaveStyle.controlFace
    readonly property color dialBody: ZaveStyle.raisedFace
    readonly property color sheetBackground: ZaveStyle.pageFace
}
