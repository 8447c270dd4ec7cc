import QtQuick
import Veltrane.Style

// The speaker beside a chord while that chord sounds. Hidden, it keeps its place, so the text
// beside it does not move as the chords go by.
ZaveSymbol {
    // Whether the chord it stands beside sounds now (the transport runs and the engine reports
    // this step).
    property bool sounding: false

    objectName: "playingMarker"
    name: "speaker.wave.1.fill"
    size: 11
    color: ZaveStyle.goldText
    opacity: sounding ? 1 : 0
    Accessible.ignored: true
}
