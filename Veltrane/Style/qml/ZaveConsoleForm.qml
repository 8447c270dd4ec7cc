import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// Gives a platform list or form the console look: the panel face behind it on the consoles
// (none on the original look), ink text in the body font. What it asks of the bar above it
// is in the bar* properties, for the sheet or window that draws that bar.
T.Control {
    id: form
    default property alias content: holder.data
    readonly property bool barTitleInline: ZaveStyle.isConsole
    readonly property color barBackground: ZaveStyle.panelFace
    readonly property bool barBackgroundVisible: ZaveStyle.isConsole
    readonly property string barColorScheme: ZaveStyle.isConsole ? ZaveStyle.colorScheme : ""

    font: ZaveStyle.body
    palette.windowText: ZaveStyle.ink
    palette.text: ZaveStyle.ink
    padding: 0

    background: ZaveConsolePanelFace {
        objectName: "formFace"
        visible: ZaveStyle.isConsole
    }
    contentItem: Item {
        id: holder
    }
}
