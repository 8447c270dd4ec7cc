import QtQuick
import Veltrane.Style

// The ground behind pages: the page colour, and on the consoles their material (the slate
// on Black, the charcoal panel on Walnut, the cream panel on Cream).
Rectangle {
    id: panelFace
    color: ZaveStyle.pageFace
    Accessible.ignored: true

    ZaveConsoleSlateFace {
        objectName: "slate"
        anchors.fill: parent
        visible: ZaveStyle.isBlack
    }
    ZaveTextureCanvas {
        objectName: "texture"
        anchors.fill: parent
        visible: ZaveStyle.isWalnut || ZaveStyle.isCream
        texture: ZaveStyle.isWalnut ? "ConsoleCharcoalPanel" : (ZaveStyle.isCream ? "ConsoleCreamPanel" : "")
    }
}
