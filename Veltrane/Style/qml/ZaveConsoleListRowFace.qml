import QtQuick
import Veltrane.Style

// The background of a list row on the consoles: a hairline rounded outline, clear inside.
Rectangle {
    radius: 9
    color: "transparent"
    border.width: 1
    border.color: ZaveStyle.rule
    Accessible.ignored: true
}
