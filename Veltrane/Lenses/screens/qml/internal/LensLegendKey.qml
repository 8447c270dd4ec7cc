import QtQuick
import QtQuick.Layouts
import Veltrane.Style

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

    Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: key.colour
        border.width: key.bass ? 2 : 0
        border.color: ZaveStyle.ink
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
