import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusic

// The save state of the document in one line; after a failed save, load or restore, the
// failure text with Retry and, when a previous complete save can be restored while the
// document is not open, Restore previous save. Every screen that embeds it shows the same
// state.
ColumnLayout {
    id: banner
    property QtObject session

    spacing: 8
    Layout.fillWidth: true

    StorageStatusModel {
        id: status
        session: banner.session
    }

    Text {
        objectName: "storage.status"
        text: status.stateText
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "storage.message"
        visible: status.hasMessage
        text: status.message
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "storage.retry"
        visible: status.hasMessage
        text: "Retry"
        onClicked: status.retry()
    }
    MechanicalButtonStyle {
        objectName: "storage.restore"
        visible: status.showsRestore
        text: "Restore previous save"
        onClicked: confirmRecovery.open()
    }

    MechanicalButtonStyle {
        objectName: "storage.startEmpty"
        visible: status.showsStartEmpty
        text: "Start with empty music"
        onClicked: confirmStartEmpty.open()
    }

    ConfirmationDialog {
        id: confirmStartEmpty
        objectName: "storage.startEmpty.dialog"
        title: "Start with empty music?"
        message: "The damaged file is kept, unchanged, in the Recoveries folder inside the data folder, and Veltrane starts with empty music. Nothing is deleted."
        actionText: "Keep the file and start"
        actionObjectName: "storage.startEmpty.confirm"
        cancelObjectName: "storage.startEmpty.cancel"
        onConfirmed: status.startWithEmptyMusic()
    }

    ConfirmationDialog {
        id: confirmRecovery
        objectName: "storage.restore.dialog"
        title: "Restore the previous complete save?"
        message: "The current file will be preserved separately for recovery. The previous complete save may not include your most recent edits."
        actionText: "Restore previous save"
        actionObjectName: "storage.restore.confirm"
        cancelObjectName: "storage.restore.cancel"
        onConfirmed: status.restorePreviousSave()
    }
}
