import QtQuick
import Veltrane.Style

// A control symbol: the app's console artwork for play, stop, mixer, tuner and settings (in
// a square 1.3 times `size`), the symbol of that name for anything else. It takes `color`.
Item {
    id: symbol
    property string systemName
    property real size: 17
    property color color: ZaveStyle.ink
    readonly property string asset: ZaveStyleResolver.consoleAsset(systemName)

    implicitWidth: asset !== "" ? 1.3 * size : glyph.implicitWidth
    implicitHeight: asset !== "" ? 1.3 * size : glyph.implicitHeight
    Accessible.ignored: true

    ZaveSymbolArtCanvas {
        objectName: "artwork"
        visible: symbol.asset !== ""
        anchors.centerIn: parent
        width: 1.3 * symbol.size
        height: 1.3 * symbol.size
        asset: symbol.asset
        color: symbol.color
    }
    ZaveSymbol {
        id: glyph
        objectName: "glyph"
        visible: symbol.asset === ""
        anchors.centerIn: parent
        name: symbol.asset === "" ? symbol.systemName : ""
        size: symbol.size
        color: symbol.color
    }
}
