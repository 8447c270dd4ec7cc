import QtQuick
import Veltrane.Style

// The face behind a text-entry field: the input colour inside a hairline, 5-point corners,
// with the field's focus ring (shown, as on every control, when reached from the keyboard).
Rectangle {
    id: face
    // The field it stands behind.
    property Item control: parent
    radius: 5
    color: ZaveStyle.inputFace
    border.width: 1
    border.color: ZaveStyle.rule
    Accessible.ignored: true
    ZaveFocusRing {
        target: face.control
        cornerRadius: face.radius
    }
}
