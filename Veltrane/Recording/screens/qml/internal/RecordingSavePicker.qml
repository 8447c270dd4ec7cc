import QtQuick
import QtQuick.Dialogs

// Where a copy of a recording's audio goes: the platform's save chooser, made the first time
// it is asked for. `picked` brings the chosen file; a cancelled choice does nothing.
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
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            fileMode: FileDialog.SaveFile
            acceptLabel: "Save"
            selectedFile: picker.suggestedName
            onAccepted: picker.picked(picker.fileUrl(selectedFile))
        }
    }
}
