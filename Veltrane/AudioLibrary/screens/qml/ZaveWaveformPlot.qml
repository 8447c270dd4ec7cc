import QtQuick
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// The cached peaks of one stored file as bars on a 64-point strip, with an optional selection,
// play head and tap to seek. It only reads what it is given; a tap reports a plot time through
// selectTime and never changes the plot itself.
Item {
    id: plot
    property var waveform
    property real duration: 0
    property real sourceStart: 0
    property var sourceEnd: null
    property real offset: 0
    property var selection: null
    property var position: null
    property real displayStart: 0
    // A function taking the tapped plot time; null ignores taps.
    property var selectTime: null

    implicitHeight: 64
    implicitWidth: 200
    Accessible.role: Accessible.Graphic
    Accessible.name: canvas.accessibleLabel

    Rectangle {
        anchors.fill: parent
        color: LibraryPalette.filledSection
        border.width: 1
        border.color: ZaveStyle.rule
    }
    ZaveWaveformCanvas {
        id: canvas
        objectName: "waveformCanvas"
        anchors.fill: parent
        waveform: plot.waveform
        duration: plot.duration
        sourceStart: plot.sourceStart
        sourceEnd: plot.sourceEnd
        offset: plot.offset
        selection: plot.selection
        position: plot.position
        displayStart: plot.displayStart
        peakColor: LibraryPalette.sage
        selectionColor: LibraryPalette.amber
    }
    Text {
        objectName: "waveformNotCached"
        anchors.centerIn: parent
        visible: !canvas.cached
        text: "Waveform not cached"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        Accessible.ignored: true
    }
    TapHandler {
        onTapped: function (point) {
            if (plot.width <= 0 || typeof plot.selectTime !== "function")
                return
            var r = point.position.x / plot.width
            if (isNaN(r))
                r = 0
            r = Math.max(0, Math.min(1, r))
            plot.selectTime(plot.displayStart + r * plot.duration)
        }
    }
}
