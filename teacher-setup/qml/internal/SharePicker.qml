import QtQuick
import QtQuick.Dialogs

// Where the connection file goes: the platform's save chooser with the dated name, made the
// first time it is asked for. `picked` brings the chosen file; a cancelled choice does nothing.
Item {
    id: picker
    visible: false
    property var dialog: null
    signal picked(url file)

    function open(folder, suggestedName) {
        if (!dialog)
            dialog = dialogComponent.createObject(picker)
        dialog.currentFolder = folder
        dialog.selectedFile = folder + "/" + suggestedName
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: "Share connection file…"
            fileMode: FileDialog.SaveFile
            nameFilters: ["JSON files (*.json)"]
            onAccepted: picker.picked(selectedFile)
        }
    }
}
