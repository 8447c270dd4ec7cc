import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens

// Changes that did not reach the disk: the row under the rail's keys, with Retry and the
// reason in the help panel.
RowLayout {
    required property ZaveTransportRailModel railModel
    spacing: 8
    Text {
        objectName: "transport.saveAttentionText"
        text: "Changes not saved"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption", Font.DemiBold)
        color: ZaveStyle.goldText
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Item { Layout.fillWidth: true }
    MechanicalButtonStyle {
        objectName: "transport.saveRetry"
        text: "Retry"
        compact: true
        Accessible.name: "Retry save"
        onClicked: railModel.retrySave()
    }
    ZaveHelpButton {
        objectName: "transport.saveAttentionHelp"
        title: "Not saved"
        detail: railModel.saveMessage + "\n\nYour music stays open. Press Retry once the folder can be written again (free some disk space or fix its permissions). Quitting asks before anything is lost."
    }
}
