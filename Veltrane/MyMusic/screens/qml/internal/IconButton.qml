import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A plain symbol button with a 44-point square hit area.
T.AbstractButton {
    id: button
    property string symbol
    property color color: ZaveStyle.ink
    ZaveFocusRing { cornerRadius: 6 }

    implicitWidth: 44
    implicitHeight: 44
    opacity: enabled ? (pressed ? 0.6 : 1) : 0.35
    Accessible.role: Accessible.Button
    background: Item {}
    contentItem: ZaveSymbol {
        name: button.symbol
        size: 17
        color: button.color
    }
}
