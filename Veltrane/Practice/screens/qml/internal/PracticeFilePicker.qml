import QtQuick
import Veltrane.Style

// The kit's save dialog, made the first time it is asked for. `picked` brings the file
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
        ZaveFileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: ["Text (*.txt)"]
            saving: true
            suggestedName: picker.suggestedName
            onAccepted: picker.picked(selectedFile)
        }
    }
}
