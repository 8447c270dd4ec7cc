import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.SpeechScreens

// The speech panel of a lesson wrap-up: the speech language, transcription of the draft's
// recording with its progress and stop, the session's status line, and the review of the
// transcript waiting for the student, whose words replace the recap only when the student
// confirms.
ColumnLayout {
    id: panel
    property QtObject session
    property string draftID
    readonly property LessonSpeechControlsModel speech: controls

    objectName: "lesson.speech"
    spacing: 10
    Layout.fillWidth: true

    LessonSpeechControlsModel {
        id: controls
        session: panel.session
        draftID: panel.draftID
    }

    ZaveControlGroup {
        visible: panel.speech.languages.length > 0
        stacksAtLargeText: true
        Layout.fillWidth: true
        Text {
            text: "Speech language"
            textFormat: Text.PlainText
            font: ZaveStyle.control
            color: ZaveStyle.ink
        }
        ZaveMenuStyle {
            objectName: "lesson.speechLanguage"
            model: panel.speech.languages
            currentIndex: panel.speech.languageIndex
            enabled: !panel.speech.transcriberBusy
            Accessible.name: "Speech language"
            Accessible.description: currentText
            onActivated: index => panel.speech.chooseLanguage(index)
        }
    }

    // While any recording is being transcribed: its progress and the stop.
    SpeechCaption {
        objectName: "lesson.speechProgress"
        visible: panel.speech.transcriberBusy
        text: panel.speech.progressMessage
    }
    SpeechProgressBar {
        objectName: "lesson.speechProgressBar"
        visible: panel.speech.transcriberBusy
        value: panel.speech.progress
        Layout.fillWidth: true
        Accessible.name: "Recording sections transcribed"
    }
    MechanicalButtonStyle {
        objectName: "lesson.cancelTranscription"
        visible: panel.speech.transcriberBusy
        text: "Cancel transcription"
        compact: true
        onClicked: panel.speech.cancelTranscription()
    }

    MechanicalButtonStyle {
        objectName: "lesson.transcribe"
        visible: !panel.speech.transcriberBusy
        text: "Transcribe on this device"
        compact: true
        enabled: panel.speech.canTranscribe
        onClicked: panel.speech.transcribe()
    }
    SpeechCaption {
        objectName: "lesson.speechUnavailable"
        visible: !panel.speech.transcriberBusy && !panel.speech.supportsOnDevice
        text: "On-device speech is unavailable for this language. Choose another language, or write or paste the recap."
        color: LibraryPalette.muted
    }

    SpeechCaption {
        objectName: "lesson.speechStatus"
        visible: panel.speech.transcriptionMessage !== ""
        text: panel.speech.transcriptionMessage
        color: ZaveStyle.goldText
    }

    // The transcript waiting for review.
    ColumnLayout {
        objectName: "lesson.speechReview"
        visible: panel.speech.hasPending
        spacing: 10
        Layout.fillWidth: true

        Rectangle {
            implicitHeight: 1
            color: ZaveStyle.rule
            Layout.fillWidth: true
        }
        SpeechCaption {
            objectName: "lesson.recognizedIn"
            visible: panel.speech.recognizedIn !== ""
            text: panel.speech.recognizedIn
            color: LibraryPalette.muted
        }
        SpeechCaption {
            objectName: "lesson.speechCoverage"
            visible: panel.speech.coverageMessage !== ""
            text: panel.speech.coverageMessage
            color: LibraryPalette.muted
        }
        // What recognition itself doubted: to check against the recording before using the words.
        Repeater {
            model: panel.speech.reviewNotes
            delegate: SpeechCaption {
                required property string modelData
                required property int index
                objectName: "lesson.reviewNote." + index
                text: modelData
                color: ZaveStyle.goldText
            }
        }
        ZaveDisclosureStyle {
            id: words
            objectName: "lesson.reviewWords"
            visible: panel.speech.pendingText !== ""
            accessibleTitle: "Review recognized words"
            label: Text {
                text: "Review recognized words"
                textFormat: Text.PlainText
                font: ZaveStyle.control
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
            }
            TextEdit {
                objectName: "lesson.recognizedWords"
                text: panel.speech.pendingText
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                selectionColor: ZaveStyle.actionTint
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
                Accessible.name: "Recognized words"
            }
        }
        ZaveControlGroup {
            stacksAtLargeText: true
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "lesson.useWords"
                text: "Use these words"
                active: true
                compact: true
                enabled: panel.speech.canUseWords
                onClicked: {
                    if (panel.speech.useWords())
                        confirmReplace.open()
                }
            }
            MechanicalButtonStyle {
                objectName: "lesson.keepRecap"
                text: "Keep my recap"
                compact: true
                enabled: panel.speech.canKeepRecap
                onClicked: panel.speech.keepRecap()
            }
        }
    }

    ConfirmationDialog {
        id: confirmReplace
        objectName: "lesson.replaceRecapDialog"
        title: "Use these words as the recap?"
        message: "Review any missing or changed words first. The recognized text replaces the editable recap; previously kept notes and tasks stay unchanged."
        actionText: "Replace recap"
        actionObjectName: "lesson.replaceRecap"
        cancelObjectName: "lesson.replaceRecapCancel"
        onConfirmed: panel.speech.replaceRecap()
    }
}
