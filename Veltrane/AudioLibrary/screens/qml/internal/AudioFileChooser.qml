import QtQuick
import Veltrane.Style

// The kit's chooser for audio files, several at once, made the first time it is asked
// for. `picked` brings the files in the chooser's order; a cancelled choice does nothing.
Item {
    id: chooser
    visible: false
    property var dialog: null
    signal picked(var files)

    function open() {
        if (!dialog)
            dialog = dialogComponent.createObject(chooser)
        dialog.open()
    }

    readonly property Component dialogComponent: Component {
        ZaveFileDialog {
            objectName: "audio.workspace.chooser"
            title: "Import audio"
            multiple: true
            nameFilters: ["Audio files (*.wav *.wave *.aif *.aiff *.aifc *.flac *.mp3 *.m4a *.aac *.mp4 *.ogg *.oga *.caf)", "All files (*)"]
            onAccepted: chooser.picked(selectedFiles)
        }
    }
}
