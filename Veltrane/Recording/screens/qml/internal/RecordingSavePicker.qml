import QtQuick
import Veltrane.Style

// Where a copy of a recording's audio goes: the kit's save chooser, made the first time
// it is asked for. `picked` brings the chosen file; a cancelled choice does nothing.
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
            saving: true
            suggestedName: picker.suggestedName
            onAccepted: picker.picked(selectedFile)
        }
    }
}
