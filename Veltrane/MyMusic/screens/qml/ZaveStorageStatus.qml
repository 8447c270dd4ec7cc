import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens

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
        id: storage
        session: banner.session
    }

    Text {
        objectName: "storage.status"
        text: storage.stateText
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
        visible: storage.hasMessage
        text: storage.message
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    // The buttons are made while they show and each confirmation when first asked for: the
    // banner is on the first page of every start, where all is usually well.
    Loader {
        active: storage.hasMessage
        visible: active
        sourceComponent: MechanicalButtonStyle {
            objectName: "storage.retry"
            text: "Retry"
            onClicked: storage.retry()
        }
    }
    Loader {
        active: storage.showsRestore
        visible: active
        sourceComponent: MechanicalButtonStyle {
            objectName: "storage.restore"
            text: "Restore previous save"
            onClicked: {
                if (!banner.restoreDialog)
                    banner.restoreDialog = banner.confirmRecovery()
                if (banner.restoreDialog)
                    banner.restoreDialog.open()
            }
        }
    }
    Loader {
        active: storage.showsStartEmpty
        visible: active
        sourceComponent: MechanicalButtonStyle {
            objectName: "storage.startEmpty"
            text: "Start with empty music"
            onClicked: {
                if (!banner.startEmptyDialog)
                    banner.startEmptyDialog = banner.confirmStartEmpty()
                if (banner.startEmptyDialog)
                    banner.startEmptyDialog.open()
            }
        }
    }

    property QtObject startEmptyDialog: null
    property QtObject restoreDialog: null

    // The confirmations load from their file only when first asked for, so a page that shows
    // the banner loads none of their types at the start.
    function confirmation(properties, confirmed) {
        const component = Qt.createComponent("qrc:/qt/qml/Veltrane/Style/ConfirmationDialog.qml")
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const dialog = component.createObject(banner, properties)
        if (dialog)
            dialog.confirmed.connect(confirmed)
        return dialog
    }
    function confirmStartEmpty() {
        return confirmation({
            objectName: "storage.startEmpty.dialog",
            title: "Start with empty music?",
            message: "The damaged file is kept, unchanged, in the Recoveries folder inside the data folder, and Veltrane starts with empty music. Nothing is deleted.",
            actionText: "Keep the file and start",
            actionObjectName: "storage.startEmpty.confirm",
            cancelObjectName: "storage.startEmpty.cancel"
        }, () => storage.startWithEmptyMusic())
    }
    function confirmRecovery() {
        return confirmation({
            objectName: "storage.restore.dialog",
            title: "Restore the previous complete save?",
            message: "The current file will be preserved separately for recovery. The previous complete save may not include your most recent edits.",
            actionText: "Restore previous save",
            actionObjectName: "storage.restore.confirm",
            cancelObjectName: "storage.restore.cancel"
        }, () => storage.restorePreviousSave())
    }
}
