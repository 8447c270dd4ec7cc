import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A text button of a sheet's bar ("Done", "Back"), in the action tint.
T.AbstractButton {
    id: control
    property string symbol
    implicitWidth: Math.max(44, label.implicitWidth + 16)
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    opacity: pressed ? 0.7 : 1
    contentItem: Row {
        id: label
        spacing: 4
        ZaveSymbol {
            visible: control.symbol !== ""
            name: control.symbol
            size: 16
            color: ZaveStyle.actionTint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            textFormat: Text.PlainText
            font: ZaveStyle.bodyFont(Font.DemiBold, true)
            color: ZaveStyle.actionTint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Item { ZaveFocusRing { target: control } }
}
