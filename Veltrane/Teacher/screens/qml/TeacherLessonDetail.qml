import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// "Lesson wrap-up": one recorded lesson as the teacher reviews it before anything reaches the
// student, read live from the teacher library by its id. With a wrap-up result it shows the
// wrap-up, materials, diagrams, notes, earlier versions and the e-mail draft; without one the
// processing status. Opened with nothing but the lesson's id.
Item {
    id: view
    property string lessonID
    property QtObject session
    property QtObject store
    readonly property alias model: detail

    objectName: "teacher.lessonDetail"

    TeacherLessonDetailModel {
        id: detail
        store: view.store
        session: view.session
        lessonID: view.lessonID
    }

    ZavePage {
        id: page
        objectName: "teacher.lessonDetail.page"
        anchors.fill: parent

        Text {
            objectName: "teacher.lessonDetail.title"
            text: "Lesson wrap-up"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
            color: ZaveStyle.ink
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // ---- notices ----
        ZaveSection {
            objectName: "teacher.gaps"
            visible: detail.exists && detail.gaps.length > 0
            title: "Recording interruptions — review required"
            Repeater {
                model: detail.gaps
                delegate: TeacherNote {
                    required property int index
                    required property string modelData
                    objectName: "teacher.gap." + index
                    text: modelData
                }
            }
            TeacherNote {
                text: "Audio during these gaps was not captured. Add any missing teaching notes before sending the wrap-up."
            }
        }
        ZaveSection {
            objectName: "teacher.recordingReview"
            visible: detail.exists && detail.recordingReview
            title: "Recording review required"
            TeacherNote {
                text: "Recording stopped unexpectedly. Check its length and add any missing lesson notes before sending. The original audio is retained."
            }
        }
        ZaveSection {
            objectName: "teacher.transcriptReview"
            visible: detail.exists && detail.recognitionNotes.length > 0
            title: "Transcript review — audio retained"
            Repeater {
                model: detail.recognitionNotes
                delegate: TeacherNote {
                    required property string modelData
                    text: modelData
                    style: "footnote"
                }
            }
        }
        // The kept recording can be heard before the wrap-up goes out.
        ZaveSecondaryButton {
            limitsText: false
            objectName: "teacher.playRecording"
            visible: detail.exists && (detail.hasRecording || detail.recordingPlaying)
            text: detail.recordingPlaying ? "Stop recording playback" : "Play lesson recording"
            symbol: detail.recordingPlaying ? "stop.fill" : "play.fill"
            onClicked: detail.toggleRecording()
        }
        TeacherNote {
            objectName: "teacher.playbackMessage"
            visible: detail.exists && detail.playbackMessage !== ""
            text: detail.playbackMessage
        }
        TeacherNote {
            objectName: "teacher.lessonMessage"
            visible: detail.exists && detail.lessonMessage !== ""
            text: detail.lessonMessage
        }
        TeacherNote {
            objectName: "teacher.cleanup.saved"
            visible: detail.exists && detail.cleanupText !== ""
            text: detail.cleanupText
        }

        // ---- the lesson's materials and files ----
        ZaveSection {
            objectName: "teacher.lessonFiles"
            visible: detail.exists
            title: "Lesson materials"
            TeacherRowButton {
                objectName: "teacher.addCompletedMaterial"
                text: "Add materials"
                symbol: "plus.circle"
                onClicked: picker.shown = true
            }
            TeacherRowButton {
                objectName: "teacher.attachFile"
                text: "Attach PDF or image"
                symbol: "paperclip"
                onClicked: importer.open()
            }
            Repeater {
                model: detail.files
                delegate: RowLayout {
                    required property var modelData
                    spacing: 8
                    Layout.fillWidth: true
                    TeacherRowButton {
                        objectName: "teacher.file." + modelData.id
                        text: modelData.filename
                        symbol: "doc.richtext"
                        onClicked: Qt.openUrlExternally(detail.fileUrl(modelData.id))
                    }
                    TeacherIconButton {
                        objectName: "teacher.file.remove." + modelData.id
                        symbol: "minus.circle"
                        tint: ZaveStyle.red
                        Accessible.name: "Remove " + modelData.filename
                        onClicked: detail.removeFile(modelData.id)
                    }
                }
            }
            TeacherNote {
                objectName: "teacher.fileError"
                visible: detail.fileError !== ""
                text: detail.fileError
            }
            TeacherNote {
                text: "Attached files are saved on this device and included in Review in Mail. Originals stay where they are on this computer. Files are not sent to AI."
                style: "caption"
                muted: true
            }
        }

        // ---- with a result ----
        TeacherGroup {
            visible: detail.hasResult
            TeacherRowButton {
                objectName: "teacher.editCompleted"
                text: "Edit wrap-up"
                symbol: "square.and.pencil"
                onClicked: notesEditor.shown = true
            }
            TeacherNote {
                text: "Corrections and added materials are saved on this device. The original transcript and processed notes are kept."
                style: "caption"
                muted: true
            }
        }
        ZaveSection {
            objectName: "teacher.material.reviewWarnings"
            visible: detail.hasResult && detail.materialWarnings.length > 0
            title: "Review suggested materials"
            Repeater {
                model: detail.materialWarnings
                delegate: RowLayout {
                    required property string modelData
                    spacing: 8
                    Layout.fillWidth: true
                    ZaveSymbol { name: "exclamationmark.bubble"; size: 17; color: ZaveStyle.gold }
                    TeacherNote { text: modelData }
                }
            }
        }
        ZaveSection {
            visible: detail.hasResult
            title: "Student wrap-up"
            TextEdit {
                objectName: "teacher.wrapUp"
                text: detail.wrapUp
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        ZaveSection {
            objectName: "teacher.practiceSteps"
            visible: detail.hasResult
            title: "Practice this week"
            Repeater {
                model: detail.practiceSteps
                delegate: TeacherNote {
                    required property int index
                    required property string modelData
                    objectName: "teacher.practiceStep." + index
                    text: modelData
                }
            }
        }
        TeacherMaterialsSection {
            visible: detail.hasResult && detail.resultMaterials.length > 0
            materials: detail.resultMaterials
            lessonID: view.lessonID
            store: view.store
            onSelected: material => view.openPreview(material)
        }
        ZaveSection {
            objectName: "teacher.diagrams"
            visible: detail.hasResult && detail.hasDiagrams
            title: "Practice diagrams"
            Repeater {
                model: detail.diagrams
                delegate: ColumnLayout {
                    required property var modelData
                    objectName: "teacher.diagram." + modelData.materialID
                    spacing: 6
                    Layout.fillWidth: true
                    Text {
                        text: modelData.title
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    TeacherDiagramImage {
                        image: detail.diagramImage(modelData.id)
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        Accessible.role: Accessible.Graphic
                        Accessible.name: modelData.filename
                    }
                }
            }
        }
        ZaveSection {
            visible: detail.hasResult
            title: "Private teaching notes"
            TextEdit {
                objectName: "teacher.privateNotes"
                text: detail.privateNotes
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        ZaveSecondaryButton {
            limitsText: false
            objectName: "teacher.regenerate"
            visible: detail.hasResult
            enabled: detail.canRegenerate
            text: "Regenerate wrap-up from saved transcript"
            onClicked: regenerateDialog.open()
        }
        ZaveDisclosurePanel {
            objectName: "teacher.previousVersions"
            visible: detail.hasResult && detail.priorResults.length > 0
            title: "Previous wrap-up versions"
            icon: "clock"
            ColumnLayout {
                spacing: 10
                Layout.fillWidth: true
                Repeater {
                    model: detail.priorResults
                    delegate: ColumnLayout {
                        required property int index
                        required property var modelData
                        objectName: "teacher.previousVersion." + index
                        spacing: 4
                        Layout.fillWidth: true
                        Text {
                            objectName: "title"
                            text: modelData.title
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                            color: ZaveStyle.ink
                        }
                        TeacherNote { text: modelData.wrapUp }
                        TeacherNote { text: modelData.privateNotes; style: "caption"; muted: true }
                    }
                }
            }
        }
        ZaveSection {
            objectName: "teacher.emailDraft"
            visible: detail.hasResult
            title: "Email draft · saved"
            TeacherNote {
                text: "Lesson notes sync through your computer. Email-draft edits are saved on this device."
                style: "caption"
                muted: true
            }
            TeacherNote {
                objectName: "teacher.emailTo"
                text: "To: " + detail.emailTo
            }
            ZaveInputField {
                objectName: "teacher.emailSubject"
                placeholderText: "Subject"
                text: detail.emailSubject
                Layout.fillWidth: true
                onTextEdited: detail.setSubject(text)
                ZaveFocusRing { cornerRadius: 5 }
            }
            ZaveGrowingInputField {
                objectName: "teacher.emailBody"
                text: detail.emailBody
                font: ZaveStyle.body
                implicitHeight: Math.max(200, contentHeight + topPadding + bottomPadding)
                Layout.fillWidth: true
                Accessible.name: "Email body"
                onTextChanged: if (activeFocus && text !== detail.emailBody) detail.setBody(text)
                ZaveFocusRing { cornerRadius: 5 }
                Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
            ZaveAdaptiveButton {
                limitsText: false
                objectName: "teacher.reviewInMail"
                visible: detail.canSendMail
                enabled: detail.emailTo !== ""
                prominent: true
                text: "Review in Mail"
                onClicked: if (detail.reviewInMail()) mail.shown = true
            }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.shareDraft"
                text: "Share draft text"
                symbol: "square.and.arrow.up"
                onClicked: detail.shareDraftText()
            }
            TeacherNote {
                text: "Drafts are saved here. Nothing is sent automatically."
                style: "caption"
                muted: true
            }
        }
        ZaveDisclosurePanel {
            objectName: "teacher.transcript"
            visible: detail.hasResult
            title: "Transcript"
            icon: "doc.richtext"
            TextEdit {
                text: detail.transcript
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
            }
        }

        // ---- without a result ----
        TeacherMaterialsSection {
            visible: detail.exists && !detail.hasResult && detail.lessonMaterials.length > 0
            materials: detail.lessonMaterials
            lessonID: view.lessonID
            store: view.store
            onSelected: material => view.openPreview(material)
        }
        ZaveDisclosurePanel {
            objectName: "teacher.savedTranscript"
            visible: detail.exists && !detail.hasResult && detail.savedTranscript !== ""
            title: detail.savedTranscriptTitle
            icon: "doc.richtext"
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                TextEdit {
                    text: detail.savedTranscript
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: TextEdit.Wrap
                    Layout.fillWidth: true
                }
                Repeater {
                    model: detail.savedTranscriptNotes
                    delegate: TeacherNote {
                        required property string modelData
                        text: modelData
                        style: "caption"
                    }
                }
            }
        }
        TeacherNote {
            objectName: "teacher.status"
            visible: detail.exists && !detail.hasResult
            text: detail.statusLine
        }
        ZaveSecondaryButton {
            limitsText: false
            objectName: "teacher.process"
            visible: detail.exists && !detail.hasResult
            enabled: detail.canProcess
            text: "Finish / retry lesson"
            onClicked: detail.processLesson()
        }
    }

    // The preview of a material chosen in the list or, once the picker has gone, in the picker.
    property var previewMaterial
    property var selectedNewMaterial
    function openPreview(material) {
        previewMaterial = material
        preview.shown = true
    }

    ConfirmationDialog {
        id: regenerateDialog
        objectName: "teacher.regenerateDialog"
        title: "Regenerate the wrap-up?"
        message: "Uses the saved transcript on your computer. The existing wrap-up is kept as a previous version. No email is sent."
        actionText: "Regenerate"
        actionObjectName: "teacher.regenerateDialog.regenerate"
        cancelObjectName: "teacher.regenerateDialog.cancel"
        onConfirmed: detail.regenerate()
    }
    TeacherMaterialPreview {
        id: preview
        material: view.previewMaterial
        lessonID: view.lessonID
        store: view.store
        onDismissed: {
            shown = false
            view.previewMaterial = undefined
        }
    }
    TeacherCompletedNotesEditor {
        id: notesEditor
        lessonID: view.lessonID
        store: view.store
        onDismissed: shown = false
    }
    TeacherCompletedMaterialPicker {
        id: picker
        lessonID: view.lessonID
        session: view.session
        onSelected: material => {
            view.selectedNewMaterial = material
            picker.dismiss()
        }
        onDismissed: {
            shown = false
            if (view.selectedNewMaterial !== undefined) {
                const chosen = view.selectedNewMaterial
                view.selectedNewMaterial = undefined
                view.openPreview(chosen)
            }
        }
    }
    TeacherMailDraft {
        id: mail
        detail: detail
        onDismissed: shown = false
    }
    ZaveFileChooser {
        id: importer
        objectName: "teacher.attachChooser"
        title: "Attach PDF or image"
        nameFilters: ["PDF or image (*.pdf *.png *.jpg *.jpeg)"]
        onPicked: file => detail.attachFile(file)
    }
}
