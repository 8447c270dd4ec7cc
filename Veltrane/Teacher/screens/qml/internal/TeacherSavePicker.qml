import QtQuick
import Veltrane.Style

// The kit's save dialog, made when it is first asked for (so it finds the window the sheet is
// shown in), on the suggested name in the starting folder. `picked` brings the file the user
// named; a cancelled choice does nothing.
Item {
    id: picker
    visible: false
    property string title
    property string suggestedName
    // Where it opens; empty opens where the last file was chosen (else the home folder).
    property url folder
    property var nameFilters: []
    property string defaultSuffix
    property var dialog: null
    signal picked(url file)

    function open() {
        if (!dialog)
            dialog = dialogComponent.createObject(picker)
        if (picker.folder.toString() !== "")
            dialog.currentFolder = picker.folder
        dialog.selectedFile = ""
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        ZaveFileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: picker.nameFilters
            defaultSuffix: picker.defaultSuffix
            saving: true
            suggestedName: picker.suggestedName
            onAccepted: picker.picked(selectedFile)
        }
    }
}
