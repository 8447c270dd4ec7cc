import QtQuick
import Veltrane.Style

// Printed-paper grain: a fixed scatter of fine specks, `light` and `dark` in turn. With reduce
// transparency or increased contrast it draws nothing.
ZaveGrainCanvas {
    property bool reduceTransparency: false
    property bool increasedContrast: false
    visible: !reduceTransparency && !increasedContrast
    light: Qt.rgba(ZaveStyle.ink.r, ZaveStyle.ink.g, ZaveStyle.ink.b, 0.1)
    dark: Qt.rgba(ZaveStyle.darkInk.r, ZaveStyle.darkInk.g, ZaveStyle.darkInk.b, 0.12)
    enabled: false
}
