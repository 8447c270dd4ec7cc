import QtQuick
import Veltrane.Style

// Where the connection file goes: the kit's save dialog on the dated name, made in the window
// it opens above (the connection-code window while that shows). It starts in the folder given,
// then where the last file was saved. `picked` brings the chosen file; a cancelled choice does
// nothing.
Item {
    id: picker
    visible: false
    property var dialog: null
    // The window the chooser belongs to and opens above (the connection-code window).
    property var parentWindow: null
    property url lastFolder
    signal picked(url file)

    function open(folder, suggestedName) {
        const host = picker.parentWindow ? picker.parentWindow.contentItem : picker
        if (dialog && dialog.host !== host) {
            dialog.destroy()
            dialog = null
        }
        if (!dialog)
            dialog = dialogComponent.createObject(host, { host: host })
        dialog.currentFolder = picker.lastFolder.toString() !== "" ? picker.lastFolder : folder
        dialog.suggestedName = suggestedName
        dialog.selectedFile = ""
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        ZaveFileDialog {
            property Item host
            objectName: picker.objectName + ".dialog"
            title: "Save connection file"
            saving: true
            nameFilters: ["JSON files (*.json)"]
            defaultSuffix: "json"
            onAccepted: {
                picker.lastFolder = currentFolder
                picker.picked(selectedFile)
            }
        }
    }
}
