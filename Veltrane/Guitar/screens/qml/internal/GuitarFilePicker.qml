import QtQuick
import Veltrane.Style

// The kit's file picker, made the first time it is asked for. `picked` brings the one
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

    function open() {
        if (!dialog)
            dialog = dialogComponent.createObject(picker)
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        ZaveFileDialog {
            objectName: picker.objectName + ".dialog"
            title: picker.title
            nameFilters: picker.nameFilters
            saving: picker.saving
            onAccepted: picker.picked(selectedFile)
        }
    }
}
