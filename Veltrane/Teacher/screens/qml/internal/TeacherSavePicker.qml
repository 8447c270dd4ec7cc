import QtQuick
import QtQuick.Dialogs

// The platform's save chooser, made when it is first asked for (so it finds the window the
// sheet is shown in), on the suggested name in the starting folder. `picked` brings the file
// the user named; a cancelled choice does nothing.
Item {
    id: picker
    visible: false
    property string title
    property string suggestedName
    property url folder
    property var nameFilters: []
    property string defaultSuffix
    property var dialog: null
    signal picked(url file)

    // Qt's own dialog hands a typed name back as a bare path; the receivers take file URLs.
    function fileUrl(file) {
        const text = file.toString()
        return text.startsWith("/") ? "file://" + text.split("/").map(encodeURIComponent).join("/") : file
    }

    function open() {
        if (!dialog)
            dialog = dialogComponent.createObject(picker)
        if (picker.folder.toString() !== "")
            dialog.currentFolder = picker.folder
        if (picker.suggestedName !== "")
            dialog.selectedFile = dialog.currentFolder + "/" + encodeURIComponent(picker.suggestedName)
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: picker.nameFilters
            defaultSuffix: picker.defaultSuffix
            fileMode: FileDialog.SaveFile
            acceptLabel: "Save"
            onAccepted: picker.picked(picker.fileUrl(selectedFile))
        }
    }
}
