import QtQuick
import Veltrane.GuitarScreens

// A named six-string grip drawn as a chord box, its fret window starting at the grip's
// diagram base. One accessible element; it reacts to nothing.
ZaveGripDrawing {
    practice: false
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
