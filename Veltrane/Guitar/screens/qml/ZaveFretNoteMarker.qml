import QtQuick
import Veltrane.Style
import Veltrane.GuitarScreens

// A round note marker with a short label: solid in its colour with dark ink, or hollow on the
// dark ground with the colour as text and rim. A bass marker carries a parchment ring.
Item {
    id: marker
    property string label
    property color fillColor: ZaveFretPalette.chordTeal
    property bool bass: false
    property real diameter: 27
    property bool filled: true

    width: diameter
    height: diameter
    implicitWidth: diameter
    implicitHeight: diameter

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: marker.filled ? marker.fillColor : ZaveFretPalette.hollowGround
        // The ring lies inside the edge.
        border.width: marker.bass ? 2 : 1.5
        border.color: marker.bass ? ZaveFretPalette.parchment
                                  : marker.filled ? ZaveFretPalette.markerInk : marker.fillColor
    }
    Text {
        anchors.fill: parent
        anchors.margins: 2
        visible: marker.label !== ""
        text: marker.label
        font: ZaveStyle.system(12, Font.Bold)
        color: marker.filled ? ZaveFretPalette.markerInk : marker.fillColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.65))
    }
}
