import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A button that is only its content (a card's label or an idea card): no face of its own,
// the focus ring while it has keyboard focus, and a slight fade while pressed.
T.Button {
    id: control
    focusPolicy: Qt.StrongFocus
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    opacity: pressed ? 0.8 : (enabled ? 1 : 0.45)
    background: Item {
        ZaveFocusRing { target: control; cornerRadius: 6 }
    }
}
