import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.RecordingScreens

// The saved recordings: a card per active recording that unfolds into its page, the record
// buttons and interrupted takes (when asked for), and the recently removed ones with Restore.
Item {
    id: content
    property QtObject session
    property bool showRecordButtons: true
    readonly property ZaveRecordingLibraryModel library: libraryModel

    // Widths flow down from the host; the height follows the column.
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveRecordingLibraryModel {
        id: libraryModel
        session: content.session
    }
    ZaveCaptureModel {
        id: captureModel
        session: content.session
    }

    ColumnLayout {
        id: column
        width: content.width
        spacing: 12

        Text {
            objectName: "recordings.none"
            visible: libraryModel.recordings.count === 0
            text: "No recordings saved"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: LibraryPalette.muted
            Layout.fillWidth: true
        }

        Repeater {
            model: libraryModel.recordings
            delegate: ZaveLibraryCard {
                id: card
                required property string recordingID
                required property string displayTitle
                required property string detail
                required property string title
                required property string note
                required property var transcripts
                required property bool audioReady
                required property string audioError
                objectName: "recordings.card." + recordingID
                accent: LibraryPalette.brick
                Layout.fillWidth: true

                ZaveDisclosureStyle {
                    id: disclosure
                    objectName: "recordings.open." + card.recordingID
                    accessibleTitle: card.displayTitle
                    Layout.fillWidth: true
                    label: ZaveLibraryLabel {
                        title: card.displayTitle
                        icon: "waveform"
                        detail: card.detail
                        accent: LibraryPalette.brick
                    }
                    Loader {
                        active: disclosure.expanded
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ZaveRecordingDetail {
                            library: libraryModel
                            recordingID: card.recordingID
                            title: card.title
                            note: card.note
                            transcripts: card.transcripts
                            audioReady: card.audioReady
                            audioError: card.audioError
                        }
                    }
                }
            }
        }

        ZaveControlGroup {
            visible: content.showRecordButtons
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "recordings.recordIdea"
                text: "Record an Idea"
                onClicked: captureModel.openTool("recorder")
            }
            MechanicalButtonStyle {
                objectName: "recordings.wrapUp"
                text: "Lesson Wrap-up"
                onClicked: captureModel.openTool("wrapUp")
            }
        }
        Repeater {
            model: content.showRecordButtons ? captureModel.recoverableTakes : null
            delegate: ZaveRecoverableTakeRow {
                capture: captureModel
                Layout.fillWidth: true
            }
        }

        ZaveDisclosureStyle {
            objectName: "recordings.removed"
            visible: libraryModel.removed.count > 0
            accessibleTitle: "Recently removed"
            Layout.fillWidth: true
            label: Text {
                text: "Recently removed"
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
            }
            Repeater {
                model: libraryModel.removed
                delegate: GridLayout {
                    id: removedRow
                    required property string recordingID
                    required property string displayTitle
                    // Title and Restore side by side; stacked at the largest text sizes.
                    columns: ZaveStyle.largeText ? 1 : 2
                    columnSpacing: 8
                    Layout.fillWidth: true
                    Text {
                        text: removedRow.displayTitle
                        textFormat: Text.PlainText
                        font: ZaveStyle.controlFont(Font.Normal)
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    MechanicalButtonStyle {
                        objectName: "recordings.restore." + removedRow.recordingID
                        text: "Restore"
                        compact: true
                        Accessible.description: removedRow.displayTitle
                        onClicked: libraryModel.restore(removedRow.recordingID)
                    }
                }
            }
            ZaveHelpButton {
                objectName: "recordings.removedHelp"
                title: "Recently removed"
                detail: "Removal hides the library entry, not its audio. These files still occupy device storage. Restore makes them available again; linked lessons and kept text are unchanged."
            }
        }
    }
}
