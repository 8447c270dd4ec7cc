import QtQuick
import QtQuick.Dialogs

// Where the connection file goes: the platform's save chooser with the dated name, made the
// first time it is asked for. `picked` brings the chosen file; a cancelled choice does nothing.
Item {
    id: picker
    visible: false
    property var dialog: null
    // The window the chooser belongs to and opens above (the connection-code window).
    property var parentWindow: null
    signal picked(url file)

    // Qt's own dialog hands a typed name back as a bare path; the receivers take file URLs.
    function fileUrl(file) {
        const text = file.toString()
        return text.startsWith("/") ? "file://" + text.split("/").map(encodeURIComponent).join("/") : file
    }

    function open(folder, suggestedName) {
        if (!dialog)
            dialog = dialogComponent.createObject(picker)
        if (picker.parentWindow)
            dialog.parentWindow = picker.parentWindow
        dialog.currentFolder = folder
        dialog.selectedFile = folder + "/" + suggestedName
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: "Save connection file"
            fileMode: FileDialog.SaveFile
            acceptLabel: "Save"
            nameFilters: ["JSON files (*.json)"]
            onAccepted: picker.picked(picker.fileUrl(selectedFile))
        }
    }
}
