import QtQuick
import QtQuick.Dialogs

// The platform's file picker, made the first time it is asked for. `picked` brings the one
// file chosen; a cancelled pick does nothing.
Item {
    id: picker
    visible: false
    property string title
    property var nameFilters: []
    // Save mode: the user names where a copy goes.
    property bool saving: false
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
            nameFilters: picker.nameFilters
            fileMode: picker.saving ? FileDialog.SaveFile : FileDialog.OpenFile
            acceptLabel: picker.saving ? "Save" : "Open"
            onAccepted: picker.picked(picker.fileUrl(selectedFile))
        }
    }
}
