import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens

// The recorder tool: a title and a note for the next idea take, the capture controls, the
// backing button, the wrap-up shortcut and the saved takes. Title and note are view state.
ZavePage {
    id: page
    property QtObject session
    // The storage banner, handed in by the shell.
    property Component storageStatus
    // The playable keyboard, handed in by the shell (it belongs to the keyboard pages); what is
    // played on it goes into an app-audio take.
    property Component keyboard
    property string title
    property string note

    objectName: "recorder.page"

    ZaveHeading {
        eyebrow: "Global tools"
        title: "Record an Idea"
        Layout.fillWidth: true
    }
    Loader {
        sourceComponent: page.storageStatus
        visible: item !== null
        Layout.fillWidth: true
    }
    ZaveSection {
        title: "Capture"
        Layout.fillWidth: true
        ZaveInputField {
            id: titleField
            objectName: "recorder.title"
            placeholderText: "Title"
            text: page.title
            onTextEdited: page.title = text
            Layout.fillWidth: true
        }
        ZaveGrowingInputField {
            id: noteField
            objectName: "recorder.note"
            placeholderText: "Note"
            text: page.note
            onTextChanged: if (text !== page.note) page.note = text
            Layout.fillWidth: true
        }
        // Its room is kept while nobody types, so Record stays where the pointer is when the
        // button comes with the first key.
        Item {
            implicitHeight: keyboardDone.implicitHeight
            Layout.fillWidth: true
            MechanicalButtonStyle {
                id: keyboardDone
                objectName: "recorder.keyboardDone"
                visible: titleField.activeFocus || noteField.activeFocus || activeFocus
                anchors.right: parent.right
                text: "Done typing"
                compact: true
                onClicked: page.forceActiveFocus()
            }
        }
        ZaveCaptureControls {
            id: controls
            session: page.session
            title: page.title
            note: page.note
        }
    }
    MechanicalButtonStyle {
        objectName: "capture.backing"
        text: controls.capture.backingRunning ? "Stop backing" : "Play backing"
        active: controls.capture.backingRunning
        onClicked: controls.capture.toggleBacking()
    }
    Loader {
        objectName: "recorder.keyboard"
        active: page.keyboard !== null
        visible: active
        sourceComponent: page.keyboard
        Layout.fillWidth: true
    }
    ZaveShortcutButton {
        objectName: "recorder.wrapUp"
        title: "Lesson Wrap-up"
        icon: "text.bubble"
        color: LibraryPalette.amber
        Layout.fillWidth: true
        onClicked: controls.capture.openTool("wrapUp")
    }
    ZaveSection {
        title: "Saved takes"
        Layout.fillWidth: true
        ZaveRecordingLibraryContent {
            session: page.session
            showRecordButtons: false
            Layout.fillWidth: true
        }
    }
}
