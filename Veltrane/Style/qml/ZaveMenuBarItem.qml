import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// One title of the menu bar: the theme's ink, a tinted face while its menu is open or the
// pointer is on it, and the focus ring when reached from the keyboard.
T.MenuBarItem {
    id: item
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    topInset: 3
    bottomInset: 3
    Accessible.name: text
    // The bar's font, set on the item too: the bar makes its items while it is itself being
    // made, before its own font binding runs, and a title first laid out in the platform's
    // default font has that font's fallbacks searched for nothing.
    font: ZaveStyle.bodyFont(-1, true)

    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.enabled ? ZaveStyle.ink : ZaveStyle.mutedText
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 26
        radius: 6
        color: item.highlighted ? Qt.rgba(ZaveStyle.actionTint.r, ZaveStyle.actionTint.g, ZaveStyle.actionTint.b, 0.22)
                                : "transparent"
        ZaveFocusRing { target: item; cornerRadius: 6 }
    }
}
