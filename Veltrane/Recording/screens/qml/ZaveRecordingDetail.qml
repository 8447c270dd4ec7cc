import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens

// The page of one saved recording: title and note, Play/Stop, opening it in the audio
// workspace, its transcripts, and removal behind a confirmation.
ColumnLayout {
    id: detail
    property ZaveRecordingLibraryModel library
    property string recordingID
    property string title
    property string note
    property var transcripts: []
    property bool audioReady
    property string audioError
    readonly property bool playing: library.playingID === recordingID

    spacing: 12
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    Layout.fillWidth: true

    Component.onCompleted: library.resolveAudio(recordingID)

    ZaveInputField {
        objectName: "recording.title." + detail.recordingID
        placeholderText: "Title"
        text: detail.title
        Accessible.name: "Recording title"
        onTextEdited: detail.library.setTitle(detail.recordingID, text)
        Layout.fillWidth: true
    }
    ZaveGrowingInputField {
        objectName: "recording.note." + detail.recordingID
        placeholderText: "Note"
        text: detail.note
        Accessible.name: "Recording note"
        onTextChanged: if (activeFocus && text !== detail.note) detail.library.setNote(detail.recordingID, text)
        Layout.fillWidth: true
    }
    ZaveControlGroup {
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "recording.play." + detail.recordingID
            text: detail.playing ? "Stop" : "Play"
            active: detail.playing
            compact: true
            enabled: !detail.library.recorderBusy && detail.audioReady
            onClicked: detail.library.play(detail.recordingID)
        }
        MechanicalButtonStyle {
            objectName: "recording.share." + detail.recordingID
            visible: detail.audioReady
            text: "Share / Save audio"
            symbol: "square.and.arrow.up"
            compact: true
            onClicked: {
                savePicker.suggestedName = detail.library.audioFileName(detail.recordingID)
                savePicker.open()
            }
        }
    }
    ZaveFileChooser {
        id: savePicker
        objectName: "recording.savePicker." + detail.recordingID
        title: "Share / Save audio"
        saving: true
        onPicked: (file) => detail.library.saveAudio(detail.recordingID, file)
    }
    Text {
        objectName: "recording.error." + detail.recordingID
        visible: detail.audioError !== ""
        text: detail.audioError
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        visible: detail.library.playerMessage !== ""
        text: detail.library.playerMessage
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "recording.openInAudio." + detail.recordingID
        text: "Open in audio workspace"
        compact: true
        onClicked: detail.library.openInAudio(detail.recordingID)
    }
    Repeater {
        model: detail.transcripts
        delegate: ZaveDisclosureStyle {
            id: transcript
            required property var modelData
            accessibleTitle: modelData.title
            Layout.fillWidth: true
            label: Text {
                text: transcript.modelData.title
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
            }
            TextEdit {
                text: transcript.modelData.text
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
            }
            Text {
                text: transcript.modelData.sourceLine
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: LibraryPalette.muted
                Layout.fillWidth: true
            }
            Text {
                visible: transcript.modelData.review !== ""
                text: transcript.modelData.review
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: ZaveStyle.goldText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    MechanicalButtonStyle {
        objectName: "recording.remove." + detail.recordingID
        text: "Remove from recordings"
        destructive: true
        compact: true
        onClicked: confirm.open()
    }
    ConfirmationDialog {
        id: confirm
        objectName: "recording.removeAlert." + detail.recordingID
        title: "Remove this recording?"
        message: "The audio remains in Recently removed and still uses device storage. You can restore it. Lesson text is unchanged."
        actionText: "Remove from recordings"
        destructive: true
        actionObjectName: "recording.removeConfirm." + detail.recordingID
        cancelObjectName: "recording.removeCancel." + detail.recordingID
        // After the dialog has closed: the removal takes this page, and the dialog, away.
        onConfirmed: {
            const library = detail.library
            const id = detail.recordingID
            Qt.callLater(function () { library.remove(id) })
        }
    }
}
