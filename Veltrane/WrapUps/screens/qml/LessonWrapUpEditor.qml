import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens
import Veltrane.WrapUpsScreens

// The editor of one lesson wrap-up draft: title, the recap in the student's words with the
// recording and transcript tools, the proposal of notes and tasks, the practice notes, the
// tasks, and saving, sharing, reverting and deleting the entry. Edits go straight into the
// session's draft; the rest is session operations. Its view state lives as long as the editor.
ZavePage {
    id: editor
    property QtObject session
    property string draftID
    // The storage banner, handed in by the shell.
    property Component storageStatus
    // The questions for the next lesson, handed in by the shell.
    property Component questions
    // An item at the trailing end of the heading row (the page's toolbar).
    property alias toolbar: toolbarSlot.data

    property bool showsAudio: false
    property bool showsEarlierWrapUp: false
    readonly property LessonWrapUpEditorModel wrapUp: wrapUpModel

    objectName: "lesson.editor"

    LessonWrapUpEditorModel {
        id: wrapUpModel
        session: editor.session
        draftID: editor.draftID
    }

    Component.onCompleted: {
        wrapUpModel.appeared()
        editor.showsAudio = wrapUpModel.hasRecording
        editor.showsEarlierWrapUp = wrapUpModel.recap !== "" || wrapUpModel.hasRecording
    }

    function clearFocus() {
        editor.forceActiveFocus()
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        ZaveHeading {
            eyebrow: "Lesson Notebook"
            title: "Personal notes"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        ZaveHelpButton {
            objectName: "lesson.help"
            title: "Personal notes"
            detail: "Keep your own observations, practice steps and questions here. Type them, or record a take and use Transcribe on this device. Automatic teaching wrap-ups are created with Record lesson and appear in lesson history. Students can save a lesson shared by their teacher; automatic teacher-to-student delivery is not enabled yet.\n\nEarlier wrap-up and transcript tools remain available for existing entries. Saving personal notes never replaces a teacher's wrap-up."
            Layout.alignment: Qt.AlignTop
        }
        Item {
            id: toolbarSlot
            // Only what shows takes room.
            implicitWidth: {
                let width = 0
                for (let i = 0; i < children.length; ++i)
                    if (children[i].visible)
                        width = Math.max(width, children[i].implicitWidth)
                return width
            }
            implicitHeight: {
                let height = 0
                for (let i = 0; i < children.length; ++i)
                    if (children[i].visible)
                        height = Math.max(height, children[i].implicitHeight)
                return height
            }
            Layout.alignment: Qt.AlignTop
        }
    }
    Loader {
        sourceComponent: editor.storageStatus
        visible: item !== null
        Layout.fillWidth: true
    }

    // One line of text that wraps as it grows; Return inserts no line break.
    ZaveGrowingInputField {
        id: titleField
        objectName: "lesson.title"
        placeholderText: "Title"
        text: wrapUpModel.title
        Accessible.name: "Wrap-up title"
        onTextChanged: if (activeFocus && text !== wrapUpModel.title) wrapUpModel.setTitle(text)
        Keys.onReturnPressed: event => event.accepted = true
        Keys.onEnterPressed: event => event.accepted = true
        Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        Layout.fillWidth: true
        ZaveFocusRing { cornerRadius: 5 }
    }

    ZaveDisclosureStyle {
        objectName: "lesson.earlier"
        expanded: editor.showsEarlierWrapUp
        onExpandedChanged: editor.showsEarlierWrapUp = expanded
        accessibleTitle: "Earlier wrap-up & transcript tools"
        label: DisclosureTitle { text: "Earlier wrap-up & transcript tools" }

        MechanicalButtonStyle {
            objectName: "lesson.writeOrDictate"
            text: "Type your recap"
            symbol: "keyboard"
            compact: true
            onClicked: recapBlock.editor.forceActiveFocus()
        }
        LessonTextEditor {
            id: recapBlock
            title: "Your words"
            field: "recap"
            text: wrapUpModel.recap
            onEdited: text => wrapUpModel.setRecap(text)
        }
        Text {
            text: "Type your recap in your own words."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ZaveDisclosureStyle {
            objectName: "lesson.audio"
            expanded: editor.showsAudio
            onExpandedChanged: editor.showsAudio = expanded
            accessibleTitle: "Recording & transcript"
            label: DisclosureTitle { text: "Recording & transcript" }
            Loader {
                active: editor.showsAudio
                visible: active
                Layout.fillWidth: true
                sourceComponent: LessonRecordingSection {
                    session: editor.session
                    wrapUp: wrapUpModel
                }
            }
        }
        ZaveDisclosureStyle {
            objectName: "lesson.organize"
            accessibleTitle: "Organize from my wrap-up"
            label: DisclosureTitle { text: "Organize from my wrap-up" }
            Text {
                objectName: "lesson.proposalCaption"
                visible: wrapUpModel.hasProposal
                text: "Proposal from your words"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: LibraryPalette.muted
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "lesson.propose"
                text: "Propose notes & tasks"
                compact: true
                enabled: wrapUpModel.canPropose
                onClicked: {
                    editor.clearFocus()
                    if (wrapUpModel.proposalReplacesSomething())
                        proposalDialog.open()
                    else
                        wrapUpModel.propose()
                }
            }
        }
    }

    ZaveSection {
        title: "My notes"
        Layout.fillWidth: true
        LessonTextEditor {
            id: notesBlock
            title: "Practice notes"
            field: "notes"
            text: wrapUpModel.notes
            onEdited: text => wrapUpModel.setNotes(text)
        }
        ZaveDisclosureStyle {
            objectName: "lesson.savedNotes"
            visible: wrapUpModel.previouslySavedNotes !== ""
            accessibleTitle: "Previously saved notes"
            label: DisclosureTitle { text: "Previously saved notes" }
            TextEdit {
                objectName: "lesson.savedNotesText"
                text: wrapUpModel.previouslySavedNotes
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                selectionColor: ZaveStyle.gold
                selectedTextColor: ZaveStyle.darkInk
                wrapMode: TextEdit.Wrap
                activeFocusOnTab: false
                Layout.fillWidth: true
            }
        }
    }

    ZaveSection {
        title: "Tasks"
        Layout.fillWidth: true
        Repeater {
            model: wrapUpModel.tasks
            delegate: LessonTaskRow {
                onToggled: wrapUpModel.toggleTask(taskID)
                onEdited: typed => wrapUpModel.setTaskText(taskID, typed)
                onRemoved: {
                    editor.clearFocus()
                    wrapUpModel.removeTask(taskID)
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "lesson.addTask"
            text: "Add task"
            compact: true
            onClicked: wrapUpModel.addTask()
        }
    }

    ZaveSection {
        objectName: "lesson.questions"
        title: "Questions for next lesson"
        visible: questionsLoader.item !== null
        Layout.fillWidth: true
        Loader {
            id: questionsLoader
            sourceComponent: editor.questions
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        visible: wrapUpModel.hasSavedEntry
        spacing: 8
        Layout.fillWidth: true
        ZaveControlGroup {
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "lesson.share"
                text: "Share saved wrap-up"
                compact: true
                onClicked: wrapUpModel.shareFile()
            }
            MechanicalButtonStyle {
                objectName: "lesson.shareLink"
                text: "Share saved lesson link"
                compact: true
                onClicked: wrapUpModel.shareLink()
            }
        }
        Text {
            text: "Shares the saved wrap-up, practice notes and tasks. Anyone with the link can read it. Save your edits first."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    MechanicalButtonStyle {
        objectName: "lesson.save"
        text: "Save entry"
        active: true
        compact: true
        enabled: !wrapUpModel.isKeeping
        onClicked: {
            editor.clearFocus()
            wrapUpModel.save()
        }
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.minimumHeight: 44
        MechanicalButtonStyle {
            objectName: "lesson.discard"
            visible: wrapUpModel.hasSavedEntry
            text: "Discard draft changes"
            destructive: true
            compact: true
            onClicked: discardDialog.open()
        }
        Item { Layout.fillWidth: true }
        MechanicalButtonStyle {
            objectName: "lesson.delete"
            text: wrapUpModel.hasSavedEntry ? "Delete entry" : "Delete draft"
            destructive: true
            compact: true
            enabled: wrapUpModel.canDelete
            onClicked: deleteDialog.open()
        }
    }

    Text {
        objectName: "lesson.keptMessage"
        visible: wrapUpModel.keptMessage !== ""
        text: wrapUpModel.keptMessage
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.goldText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.description: "Updates frequently"
    }

    // The keyboard's Done: puts the focus away from every field.
    MechanicalButtonStyle {
        objectName: "lesson.keyboardDone"
        visible: titleField.activeFocus || recapBlock.editor.activeFocus || notesBlock.editor.activeFocus
        text: "Done"
        compact: true
        Layout.alignment: Qt.AlignRight
        onClicked: editor.clearFocus()
    }

    ConfirmationDialog {
        id: proposalDialog
        objectName: "lesson.proposalDialog"
        title: "Replace the draft notes and tasks?"
        message: "The editable proposal will be rebuilt from the current recap. Previously kept notes and tasks stay unchanged."
        actionText: "Propose from recap"
        actionObjectName: "lesson.proposalDialog.propose"
        cancelObjectName: "lesson.proposalDialog.cancel"
        onConfirmed: wrapUpModel.propose()
    }
    ConfirmationDialog {
        id: deleteDialog
        objectName: "lesson.deleteDialog"
        title: "Delete this entry and draft?"
        message: "Recordings, questions and saved music are kept."
        actionText: "Delete"
        destructive: true
        actionObjectName: "lesson.deleteDialog.delete"
        cancelObjectName: "lesson.deleteDialog.cancel"
        onConfirmed: wrapUpModel.deleteEntry()
    }
    ConfirmationDialog {
        id: discardDialog
        objectName: "lesson.discardDialog"
        title: "Discard changes since the last save?"
        actionText: "Discard changes"
        destructive: true
        actionObjectName: "lesson.discardDialog.discard"
        cancelObjectName: "lesson.discardDialog.cancel"
        onConfirmed: wrapUpModel.discardChanges()
    }
    LessonShareAlert {
        objectName: "lesson.shareAlert"
        message: wrapUpModel.shareError
        onDismissed: wrapUpModel.clearShareError()
    }
    // The share sheet over the whole window while the editor holds share items; every request
    // brings new items and so a new sheet. However it closes, the items go.
    T.Popup {
        id: shareSheet
        objectName: "lesson.shareSheet"
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        focus: true
        // The sheet closes itself (Done, Escape).
        closePolicy: T.Popup.NoAutoClose
        visible: wrapUpModel.shareID !== ""
        onClosed: if (wrapUpModel.shareID !== "") wrapUpModel.clearShare()
        background: Item {}
        contentItem: Item {
            Repeater {
                model: wrapUpModel.shareID !== "" ? [wrapUpModel.shareID] : []
                delegate: ZaveLessonActivity {
                    width: shareSheet.width
                    height: shareSheet.height
                    // Fixed for the life of the sheet.
                    Component.onCompleted: items = wrapUpModel.lessonShare
                    onDismissed: wrapUpModel.clearShare()
                }
            }
        }
    }
}
