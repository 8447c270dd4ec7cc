import QtQuick
import Veltrane.Style

// The ground behind pages: the page colour, and on the consoles their material (the slate
// on Black, the charcoal panel on Walnut, the cream panel on Cream). Like every plain item of
// the kit it sets nothing of Accessible, so assistive tools pass over it: an Accessible object,
// even one that only ignores the item, costs the start a lookup of the item's types.
Rectangle {
    id: panelFace
    color: ZaveStyle.pageFace

    // Named by file: made only on Black, and its type loads only then.
    Loader {
        anchors.fill: parent
        active: ZaveStyle.isBlack
        source: "internal/ZaveConsoleSlateFace.qml"
        onLoaded: item.objectName = "slate"
    }
    ZaveTextureCanvas {
        objectName: "texture"
        anchors.fill: parent
        visible: ZaveStyle.isWalnut || ZaveStyle.isCream
        texture: ZaveStyle.isWalnut ? "ConsoleCharcoalPanel" : (ZaveStyle.isCream ? "ConsoleCreamPanel" : "")
    }
}
