import QtQuick
import Veltrane.Style

// The kit's file picker for one PDF, made the first time it is asked for. `picked`
// brings the chosen file; a cancelled pick does nothing.
Item {
    id: picker
    visible: false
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
            title: "Import PDF"
            nameFilters: ["PDF charts (*.pdf *.PDF)"]
            onAccepted: picker.picked(selectedFile)
        }
    }
}
