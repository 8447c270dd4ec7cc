import QtQuick
import Veltrane.Style

// The face behind a text-entry field: the input colour inside a hairline, 5-point corners.
Rectangle {
    radius: 5
    color: ZaveStyle.inputFace
    border.width: 1
    border.color: ZaveStyle.rule
    Accessible.ignored: true
}
