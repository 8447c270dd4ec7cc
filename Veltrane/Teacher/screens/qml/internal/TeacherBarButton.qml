import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A text button of a sheet's bar ("Cancel", "Save", "Done"), in the action tint; its text grows
// with every text size.
T.AbstractButton {
    id: control
    implicitWidth: Math.max(44, label.implicitWidth + 16)
    implicitHeight: Math.max(44, label.implicitHeight + 8)
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    opacity: pressed ? 0.7 : (enabled ? 1 : 0.45)
    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: ZaveStyle.bodyFont(Font.DemiBold)
        color: ZaveStyle.actionTint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item { ZaveFocusRing { target: control } }
}
