import QtQuick
import Veltrane.Style

// A screen's file chooser: the kit's file dialog, made the first time it is asked for (so it
// finds the window the screen is shown in by then) and fresh at every opening: nothing left of
// the last time (no chosen file, no typed name, no folder wandered to before a cancel), the
// suggested name in the name field, in `folder` or else where the last file was chosen from
// (the home folder at first). `picked` brings the file chosen (the first of several) and
// `pickedFiles` all of them in order; a cancel brings nothing. The dialog is named after the
// chooser: objectName + ".dialog".
//
//     ZaveFileChooser {
//         id: saveChooser
//         objectName: "lesson.saveChooser"
//         title: "Save lesson file"
//         saving: true
//         suggestedName: lesson.fileName
//         onPicked: file => lesson.saveTo(file)
//     }
Item {
    id: chooser
    visible: false
    property string title
    property var nameFilters: []
    // Save mode: the user names where the file goes; "Save", and asked before replacing.
    property bool saving: false
    property bool multiple: false
    property string suggestedName
    property string defaultSuffix
    // Where it opens; empty opens where the last file was chosen from (else the home folder).
    property url folder
    // The item the dialog is made in, whose window it opens above; the chooser when unset.
    property Item host: null
    // The dialog once it has been made, else null.
    property var dialog: null
    signal picked(url file)
    signal pickedFiles(var files)

    function open() {
        const into = chooser.host ? chooser.host : chooser
        if (dialog && dialog.madeIn !== into) {
            dialog.destroy()
            dialog = null
        }
        if (!dialog)
            dialog = dialogComponent.createObject(into, { madeIn: into })
        dialog.currentFolder = chooser.folder
        dialog.selectedFile = ""
        dialog.selectedFiles = []
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        ZaveFileDialog {
            property Item madeIn
            objectName: chooser.objectName + ".dialog"
            title: chooser.title
            nameFilters: chooser.nameFilters
            saving: chooser.saving
            multiple: chooser.multiple
            suggestedName: chooser.suggestedName
            defaultSuffix: chooser.defaultSuffix
            onAccepted: {
                chooser.picked(selectedFile)
                chooser.pickedFiles(selectedFiles)
            }
        }
    }
}
