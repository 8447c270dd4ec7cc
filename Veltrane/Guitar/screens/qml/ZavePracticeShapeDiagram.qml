import QtQuick
import Veltrane.GuitarScreens

// A practice session's reference grip drawn as a chord box with a fixed four-fret window.
// One accessible element; it reacts to nothing.
ZaveGripDrawing {
    practice: true
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
}
