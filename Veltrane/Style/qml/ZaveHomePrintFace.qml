import QtQuick
import Veltrane.Style

// The printed-paper face behind the home entry tiles: `color` with a faint diagonal wash and
// the paper grain, in a rounded rectangle with a dark hairline. With reduce transparency or
// increased contrast it is the flat colour and the border only.
Item {
    id: face
    property color color: ZaveStyle.panelFace
    property bool reduceTransparency: false
    property bool increasedContrast: false
    readonly property bool flat: reduceTransparency || increasedContrast
    enabled: false

    ZavePrintFaceCanvas {
        objectName: "paper"
        anchors.fill: parent
        color: face.color
        flat: face.flat
        cornerRadius: 10
        washFrom: Qt.rgba(ZaveStyle.ink.r, ZaveStyle.ink.g, ZaveStyle.ink.b, 0.035)
        washTo: Qt.rgba(ZaveStyle.darkInk.r, ZaveStyle.darkInk.g, ZaveStyle.darkInk.b, 0.055)
    }
    ZaveHomePrintGrain {
        objectName: "grain"
        anchors.fill: parent
        cornerRadius: 10
        reduceTransparency: face.reduceTransparency
        increasedContrast: face.increasedContrast
    }
    Rectangle {
        objectName: "border"
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(ZaveStyle.darkInk.r, ZaveStyle.darkInk.g, ZaveStyle.darkInk.b, 0.24)
    }
}
