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
            onAccepted: picker.picked(selectedFile)
        }
    }
}
