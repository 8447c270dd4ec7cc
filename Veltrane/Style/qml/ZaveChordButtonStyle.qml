import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A large chord key: teal on the original look and gold when `active`; a keycap on the
// consoles. Its border shows in every theme, over the keycap too. It never moves when pressed.
ZaveKeyStyle {
    id: control
    foreground: ZaveStyle.isBlack ? (active ? ZaveStyle.gold : ZaveStyle.ink) : ZaveStyle.darkInk
    sinksWhenPressed: false

    font: ZaveStyle.bodyFont(Font.Bold, true)
    leftPadding: 8
    rightPadding: 8
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(54, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: true
    opacity: pressed ? 0.8 : 1

    flatRadius: 8
    flatColor: active ? ZaveStyle.gold : ZaveStyle.teal
    outline: active ? ZaveStyle.gold : Qt.rgba(ZaveStyle.sage.r, ZaveStyle.sage.g, ZaveStyle.sage.b, 0.35)
    showsFocusRing: true
}
