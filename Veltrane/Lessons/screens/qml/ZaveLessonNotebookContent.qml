import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens

// The lesson notebook, inside My Music: "New personal note", the three page tiles and the
// chosen page (lesson history, my notes with the next steps and the practice list, the
// questions for the next lesson). Deleting asks first. Every change is a session operation.
ColumnLayout {
    id: notebook
    property QtObject session
    // The practice list, made by the host (it belongs to the practice screens).
    property Component practiceList: null
    // The teacher library for the teacher's saved lessons; the app's own unless given.
    property QtObject teacherStore: null
    // A saved lesson of the teacher library was chosen: the host shows its wrap-up.
    signal openTeacherLesson(string lessonID)
    // View state: it starts on Lesson history with no deletion pending each time.
    // (Not named `page`: hosts call themselves that, and their bindings here would find this.)
    property string selectedPage: "recaps"
    property string deleteID: ""
    readonly property var pages: [
        { key: "recaps", name: "Lesson history", tile: "Lesson history" },
        { key: "notes", name: "My notes", tile: "My notes" },
        { key: "questions", name: "Questions for next lesson", tile: "Next lesson\nquestions" }
    ]
    // Cards made at a time: the first screen's worth with the page, then as many on each
    // later turn of the event loop, short enough for input and frames to go on between.
    readonly property int entryBatch: 12
    readonly property color historyAccent: ZaveStyle.palette("#B5653F", 0xC07A55, 0x9C5535)
    readonly property color notesAccent: ZaveStyle.palette("#C9A24A", 0xCDB06A, 0x8F7424)
    readonly property color stepsAccent: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    objectName: "notebook"
    spacing: 12
    Layout.fillWidth: true

    ZaveLessonNotebookModel {
        id: lessons
        session: notebook.session
        teacherStore: notebook.teacherStore
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    // The title row of a card: a plain button holding the library label.
    component OpenButton: T.AbstractButton {
        id: openButton
        property string title
        property string symbol
        property string detail
        property color accent
        property string recap
        implicitHeight: Math.max(44, openColumn.implicitHeight)
        implicitWidth: openColumn.implicitWidth
        Layout.fillWidth: true
        Accessible.role: Accessible.Button
        Accessible.name: detail !== "" ? title + ", " + detail : title
        ZaveFocusRing { cornerRadius: 6 }
        background: Item {}
        contentItem: ColumnLayout {
            id: openColumn
            spacing: 4
            opacity: openButton.pressed ? 0.7 : 1
            ZaveLibraryLabel {
                title: openButton.title
                icon: openButton.symbol
                detail: openButton.detail
                accent: openButton.accent
                Layout.fillWidth: true
            }
            Text {
                visible: openButton.recap !== ""
                text: openButton.recap
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption")
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    component SelectableText: TextEdit {
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        font: ZaveStyle.body
        color: ZaveStyle.ink
        selectionColor: ZaveStyle.actionTint
        wrapMode: TextEdit.Wrap
        Layout.fillWidth: true
        Accessible.name: text
    }

    MechanicalButtonStyle {
        objectName: "notebook.new"
        text: "New personal note"
        symbol: "square.and.pencil"
        active: true
        compact: true
        onClicked: lessons.newLesson()
    }

    GridLayout {
        objectName: "notebook.page"
        columns: 2
        columnSpacing: 8
        rowSpacing: 8
        Layout.fillWidth: true
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Notebook pages"
        Repeater {
            model: notebook.pages
            delegate: T.AbstractButton {
                id: tile
                required property var modelData
                readonly property bool selected: notebook.selectedPage === modelData.key
                objectName: "notebook.page." + modelData.key
                text: modelData.tile
                implicitHeight: Math.max(72, tileText.implicitHeight + 20)
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.name
                Accessible.selected: selected
                Accessible.checked: selected
                onClicked: notebook.selectedPage = modelData.key
                ZaveFocusRing { cornerRadius: 10 }
                background: Rectangle {
                    radius: 10
                    color: tile.selected ? Qt.rgba(ZaveStyle.actionTint.r, ZaveStyle.actionTint.g, ZaveStyle.actionTint.b, 0.22)
                                         : ZaveStyle.controlFace
                    border.width: tile.selected ? 2 : 1
                    border.color: tile.selected ? ZaveStyle.actionTint : ZaveStyle.rule
                    opacity: tile.pressed ? 0.8 : 1
                }
                contentItem: Text {
                    id: tileText
                    text: tile.text
                    textFormat: Text.PlainText
                    // Grows with the text size up to the largest standard size only.
                    font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                    color: ZaveStyle.ink
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // ---- Lesson history ----
    // Only the chosen page is made.
    Loader {
        active: notebook.selectedPage === "recaps"
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "notebook.recaps"
            spacing: 10
            Layout.fillWidth: true

            ColumnLayout {
                objectName: "notebook.teacherHistory"
                visible: lessons.teacherMode
                spacing: 8
                Layout.fillWidth: true
                Repeater {
                    model: lessons.teacherLessons
                    delegate: ZaveLibraryCard {
                        id: teacherCard
                        required property var modelData
                        accent: notebook.stepsAccent
                        OpenButton {
                            objectName: "notebook.teacherHistory." + teacherCard.modelData.id
                            title: teacherCard.modelData.name
                            symbol: "person.2.fill"
                            detail: teacherCard.modelData.date
                            accent: notebook.stepsAccent
                            recap: teacherCard.modelData.wrapUp
                            onClicked: notebook.openTeacherLesson(teacherCard.modelData.id)
                        }
                    }
                }
                Caption {
                    text: "Record lessons from Students & Lessons. Saved wrap-ups appear here automatically; private teaching notes remain inside each lesson."
                }
            }

            Caption {
                objectName: "notebook.caption"
                text: "Shared lesson notes you save stay here. Your personal notes and questions are kept separately."
            }

            // The cards of the first screens come with the page; the rest follow in batches,
            // so a long notebook opens at once.
            RowBatches {
                id: entryRows
                objectName: "notebook.recaps.rows"
                rows: lessons.entries
                batch: notebook.entryBatch
            }
            Repeater {
                model: entryRows.model
                delegate: ZaveLibraryCard {
                    id: entryCard
                    required property var row
                    readonly property string entryID: row.entryID
                    readonly property string title: row.title
                    readonly property string detail: row.detail
                    readonly property string recap: row.recap
                    readonly property string deleteLabel: row.deleteLabel
                    accent: notebook.historyAccent
                    OpenButton {
                        objectName: "notebook.entry." + entryCard.entryID
                        title: entryCard.title
                        symbol: "text.bubble"
                        detail: entryCard.detail
                        accent: notebook.historyAccent
                        recap: entryCard.recap
                        onClicked: lessons.openLesson(entryCard.entryID)
                    }
                    MechanicalButtonStyle {
                        objectName: "notebook.delete." + entryCard.entryID
                        text: entryCard.deleteLabel
                        symbol: "trash"
                        destructive: true
                        compact: true
                        enabled: lessons.canDelete
                        Accessible.description: entryCard.title
                        onClicked: {
                            notebook.deleteID = entryCard.entryID
                            confirmDelete.open()
                        }
                    }
                }
            }
        }
    }

    // ---- My notes ----
    // Only the chosen page is made.
    Loader {
        active: notebook.selectedPage === "notes"
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "notebook.notes"
            spacing: 10
            Layout.fillWidth: true

            // Notes cards first, then the next steps: each list in batches, the steps once
            // every notes card is made, so the cards never move under the reader.
            RowBatches {
                id: noteRows
                objectName: "notebook.notes.rows"
                rows: lessons.notes
                batch: notebook.entryBatch
            }
            RowBatches {
                id: stepRows
                objectName: "notebook.steps.rows"
                rows: lessons.nextSteps
                batch: notebook.entryBatch
                held: !noteRows.complete
            }

            Repeater {
                model: noteRows.model
                delegate: ZaveLibraryCard {
                    id: notesCard
                    required property var row
                    readonly property var modelData: row
                    accent: notebook.notesAccent
                    OpenButton {
                        objectName: "notebook.notes.open." + notesCard.modelData.id
                        title: notesCard.modelData.title
                        symbol: "note.text"
                        accent: notebook.notesAccent
                        onClicked: lessons.openLesson(notesCard.modelData.id)
                    }
                    SelectableText {
                        objectName: "notebook.notes.text." + notesCard.modelData.id
                        text: notesCard.modelData.notes
                    }
                    // Made only for the cards that show it: most cards have none.
                    Loader {
                        active: notesCard.modelData.previousNotes !== ""
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ZaveDisclosureStyle {
                            objectName: "notebook.notes.previous." + notesCard.modelData.id
                            accessibleTitle: "Previously saved notes"
                            label: Text {
                                text: "Previously saved notes"
                                textFormat: Text.PlainText
                                font: ZaveStyle.controlFont(Font.DemiBold, true)
                                color: ZaveStyle.ink
                            }
                            SelectableText {
                                objectName: "notebook.notes.previousText." + notesCard.modelData.id
                                text: notesCard.modelData.previousNotes
                            }
                        }
                    }
                }
            }

            Repeater {
                model: stepRows.model
                delegate: ZaveLibraryCard {
                    id: stepsCard
                    required property var row
                    readonly property var modelData: row
                    accent: notebook.stepsAccent
                    OpenButton {
                        objectName: "notebook.steps.open." + stepsCard.modelData.id
                        title: stepsCard.modelData.title
                        symbol: "text.bubble"
                        accent: notebook.stepsAccent
                        onClicked: lessons.openLesson(stepsCard.modelData.id)
                    }
                    Repeater {
                        model: stepsCard.modelData.tasks
                        delegate: T.AbstractButton {
                            id: taskButton
                            required property var modelData
                            objectName: "notebook.task." + modelData.taskID
                            text: modelData.text
                            implicitHeight: Math.max(44, taskRow.implicitHeight + 8)
                            Layout.fillWidth: true
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.text
                            Accessible.description: modelData.isDone ? "Done" : "Not done"
                            onClicked: lessons.toggleTask(stepsCard.modelData.id, modelData.taskID)
                            ZaveFocusRing { cornerRadius: 6 }
                            background: Item {}
                            contentItem: RowLayout {
                                id: taskRow
                                spacing: 10
                                opacity: taskButton.pressed ? 0.7 : 1
                                ZaveSymbol {
                                    name: taskButton.modelData.isDone ? "checkmark.square" : "square"
                                    size: 18
                                    color: taskButton.modelData.isDone ? ZaveStyle.mutedText : ZaveStyle.ink
                                }
                                Text {
                                    text: taskButton.text
                                    textFormat: Text.PlainText
                                    font: ZaveStyle.body
                                    color: taskButton.modelData.isDone ? ZaveStyle.mutedText : ZaveStyle.ink
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }

            // Under the last card, once every card is made.
            Loader {
                objectName: "notebook.practiceList"
                active: notebook.selectedPage === "notes" && notebook.practiceList !== null && stepRows.complete
                sourceComponent: notebook.practiceList
                Layout.fillWidth: true
            }
        }
    }

    // ---- Questions for next lesson ----
    // Only the chosen page is made.
    Loader {
        active: notebook.selectedPage === "questions"
        visible: active
        Layout.fillWidth: true
        sourceComponent: ColumnLayout {
            objectName: "notebook.questions"
            spacing: 10
            Layout.fillWidth: true
            ZaveHeading {
                objectName: "notebook.questions.heading"
                title: "Questions for next lesson"
                Layout.fillWidth: true
            }
            ZaveLessonQuestionsView { session: notebook.session }
        }
    }

    ConfirmationDialog {
        id: confirmDelete
        objectName: "notebook.deleteAlert"
        title: "Delete this notebook entry?"
        message: "Deletes this wrap-up, its notes and tasks. Recordings and saved music remain available."
        actionText: "Delete entry and draft"
        destructive: true
        actionObjectName: "notebook.deleteConfirm"
        cancelObjectName: "notebook.deleteCancel"
        onConfirmed: if (notebook.deleteID !== "") lessons.deleteLesson(notebook.deleteID)
        onClosed: notebook.deleteID = ""
    }
}
