import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens
import Veltrane.SpeechScreens
import Veltrane.WrapUpsScreens

// The lesson's audio tools inside the editor: record a take that belongs to this wrap-up, play
// the linked take and see its length, transcribe it and review its words, and the take's details; a
// removed or missing take says how to get it back.
ColumnLayout {
    id: section
    property QtObject session
    property LessonWrapUpEditorModel wrapUp
    readonly property bool hasTake: wrapUp.availableRecordingID !== ""

    objectName: "lesson.recordingSection"
    spacing: 10
    Layout.fillWidth: true
    Layout.topMargin: 8

    ZaveCaptureControls {
        objectName: "lesson.capture"
        session: section.session
        lessonID: section.wrapUp.draftID
        title: section.wrapUp.captureTitle
        note: ""
    }

    ZaveControlGroup {
        visible: section.hasTake
        stacksAtLargeText: true
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "lesson.playAudio"
            text: section.wrapUp.playing ? "Stop lesson audio" : "Play lesson audio"
            active: section.wrapUp.playing
            compact: true
            enabled: !section.wrapUp.recorderBusy
            onClicked: section.wrapUp.playAudio()
        }
        Text {
            objectName: "lesson.audioLength"
            text: section.wrapUp.recordingLength
            textFormat: Text.PlainText
            font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("caption"), { family: ZaveStyle.monoFamily })
            color: ZaveStyle.ink
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The speech language, transcription of the take and the review of its words.
    LessonSpeechControls {
        session: section.session
        draftID: section.wrapUp.draftID
    }

    ZaveDisclosureStyle {
        id: details
        objectName: "lesson.audioDetails"
        visible: section.hasTake
        accessibleTitle: "Audio details & saved transcripts"
        label: Text {
            text: "Audio details & saved transcripts"
            textFormat: Text.PlainText
            font: ZaveStyle.control
            color: ZaveStyle.ink
            wrapMode: Text.Wrap
        }
        ZaveRecordingLibraryModel {
            id: library
            session: details.expanded ? section.session : null
        }
        Repeater {
            model: details.expanded ? library.recordings : null
            delegate: Loader {
                id: entry
                required property string recordingID
                required property string title
                required property string note
                required property var transcripts
                required property bool audioReady
                required property string audioError
                active: recordingID === section.wrapUp.availableRecordingID
                visible: active
                Layout.fillWidth: true
                sourceComponent: ZaveRecordingDetail {
                    library: library
                    recordingID: entry.recordingID
                    title: entry.title
                    note: entry.note
                    transcripts: entry.transcripts
                    audioReady: entry.audioReady
                    audioError: entry.audioError
                }
            }
        }
    }

    Text {
        objectName: "lesson.restoreAudio"
        visible: section.wrapUp.showsRestoreCaption
        text: "Restore your lesson audio from Recently removed to transcribe it. You can still type your recap."
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
