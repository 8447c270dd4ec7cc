import QtQuick
import Veltrane.Style

// A control symbol: the app's console artwork for play, stop, mixer, tuner and settings (in
// a square 1.3 times `size`), the symbol of that name for anything else. It takes `color`.
// Only the one it shows is made.
Item {
    id: symbol
    property string systemName
    property real size: 17
    property color color: ZaveStyle.ink
    readonly property string asset: ZaveStyleResolver.consoleAsset(systemName)

    implicitWidth: shown.implicitWidth
    implicitHeight: shown.implicitHeight

    Loader {
        id: shown
        anchors.centerIn: parent
        sourceComponent: symbol.asset !== "" ? artwork : glyph
    }
    Component {
        id: artwork
        ZaveSymbolArtCanvas {
            objectName: "artwork"
            implicitWidth: 1.3 * symbol.size
            implicitHeight: 1.3 * symbol.size
            asset: symbol.asset
            color: symbol.color
        }
    }
    Component {
        id: glyph
        ZaveSymbol {
            objectName: "glyph"
            name: symbol.systemName
            size: symbol.size
            color: symbol.color
        }
    }
}
