import QtQuick
import QtQuick.Dialogs

// The platform's save dialog for a lesson file, made the first time it is asked for, on the
// suggested name. `picked` brings the file the user named; a cancelled dialog does nothing.
Item {
    id: picker
    visible: false
    property string title
    property string suggestedName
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
        if (picker.suggestedName !== "")
            dialog.selectedFile = dialog.currentFolder + "/" + picker.suggestedName
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: ["Veltrane lesson (*.vtlesson)"]
            defaultSuffix: "vtlesson"
            fileMode: FileDialog.SaveFile
            acceptLabel: "Save"
            onAccepted: picker.picked(picker.fileUrl(selectedFile))
        }
    }
}
