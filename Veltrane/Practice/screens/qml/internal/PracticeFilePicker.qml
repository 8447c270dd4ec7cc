import QtQuick
import QtQuick.Dialogs

// The platform's save dialog, made the first time it is asked for. `picked` brings the file
// the user named; a cancelled dialog does nothing.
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
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        FileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: ["Text (*.txt)"]
            fileMode: FileDialog.SaveFile
            onAccepted: picker.picked(selectedFile)
        }
    }
}
