import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A small utility key of the transport and mixer: a keycap on the consoles (ivory when it
// `keepsIvory`, even on Black), no face on the original look.
T.Button {
    id: control
    property bool keepsIvory: false
    property string symbol
    readonly property color foreground: ZaveStyle.isOriginal ? ZaveStyle.ink
        : keepsIvory ? ZaveStyle.darkInk
        : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    transform: Translate { y: control.pressed && ZaveStyle.isConsole ? 2 : 0 }
    Accessible.name: text

    ZaveFocusRing { cornerRadius: 6 }

    contentItem: KeyLabel {
        text: control.text
        symbol: control.symbol
        color: control.foreground
        font: control.font
    }

    background: ZaveConsoleKeyFace {
        objectName: "face"
        visible: ZaveStyle.isConsole
        keepsIvory: control.keepsIvory
    }
}
