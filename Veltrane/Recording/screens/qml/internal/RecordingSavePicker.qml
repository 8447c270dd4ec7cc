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
            selectedFile: picker.suggestedName
            onAccepted: picker.picked(selectedFile)
        }
    }
}
