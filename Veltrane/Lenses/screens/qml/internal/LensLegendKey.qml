import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.GuitarScreens

// One key of a fretboard legend: a marker in the key's colour (ringed for the bass), then its title.
RowLayout {
    id: key
    property string title
    property color colour
    property bool bass: false
    property string hint
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: hint

    ZaveFretNoteMarker {
        fillColor: key.colour
        bass: key.bass
        diameter: 14
        filled: true
        Accessible.ignored: true
    }
    Text {
        text: key.title
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.ink
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
    }
}
