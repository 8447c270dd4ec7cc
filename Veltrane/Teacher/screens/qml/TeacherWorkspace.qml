import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens
import Veltrane.TeacherScreens
import Veltrane.CloudScreens

// "Students & Lessons": the home page of teacher mode. Student pages and the guide open inside
// it; the student editor, the schedule and the account open over it as sheets. "Done" is the
// host's: it closes the panel or sheet that shows the page.
Item {
    id: view
    objectName: "teacher.workspace"
    property QtObject session
    signal done()

    // The student page pushed inside the workspace ("" = the home page).
    property string studentPageID: ""
    // A status line belongs to the page it was said on.
    onStudentPageIDChanged: workspace.clearStatus()
    onGuideShownChanged: workspace.clearStatus()
    property bool guideShown: false
    // The student open in the editor sheet: "" with `editing` = a new student.
    property bool editing: false
    property string editingID: ""
    property bool scheduleVisible: false
    property bool allStudentsExpanded: false

    TeacherWorkspaceModel {
        id: workspace
        session: view.session
        refreshing: view.visible
        property bool hadDays: false
        onDaysChanged: {
            // Lesson days appearing fold the student list away; their going leaves it.
            const has = days.length > 0
            if (has && !hadDays)
                view.allStudentsExpanded = false
            hadDays = has
        }
    }

    function openStudent(id) {
        guideShown = false
        studentPageID = id
    }

    component Heading: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.topMargin: 6
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // While the page is up: a roster sync without force and pending work resumed, now and
    // every 30 seconds.
    Component.onCompleted: {
        if (workspace.days.length === 0)
            allStudentsExpanded = true
        workspace.refresh()
    }
    // The periodic refresh beats on the app's clock, while the page is shown.
    Connections {
        target: workspace
        function onRefreshDue() { workspace.refresh() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TeacherBar {
            title: view.studentPageID !== "" ? studentPage.title : view.guideShown ? "Teacher guide" : workspace.title
            titleName: "teacher.workspaceTitle"
            leadingText: view.studentPageID !== "" || view.guideShown ? "‹ Students & Lessons" : "Done"
            leadingName: view.studentPageID !== "" || view.guideShown ? "teacher.back" : "teacher.done"
            onLeading: {
                if (view.studentPageID !== "" || view.guideShown) {
                    view.studentPageID = ""
                    view.guideShown = false
                } else {
                    view.done()
                }
            }
        }

        ZavePage {
            id: home
            objectName: "teacher.home"
            visible: view.studentPageID === "" && !view.guideShown
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A library that did not open: nothing here is saved until it does.
            TeacherGroup {
                objectName: "teacher.libraryDamaged"
                visible: !workspace.libraryOpen
                TeacherNote {
                    objectName: "teacher.libraryDamaged.text"
                    text: "Your students and lessons are not shown and changes are not saved until the teacher library opens."
                    warning: true
                }
                TeacherNote {
                    objectName: "teacher.libraryDamaged.location"
                    text: "Library file: " + workspace.libraryLocation
                    style: "footnote"
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "teacher.libraryDamaged.reopen"
                    text: "Reopen library"
                    onClicked: workspace.reopenLibrary()
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "teacher.libraryDamaged.restore"
                    visible: workspace.hasPreviousSave
                    text: "Restore previous save"
                    onClicked: workspace.restorePreviousSave()
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "teacher.libraryDamaged.show"
                    text: "Show library folder"
                    onClicked: workspace.showLibraryFolder()
                }
            }

            TeacherRow {
                objectName: "teacher.schedule"
                text: "Schedule & Calendar"
                symbol: "calendar"
                onClicked: view.scheduleVisible = true
            }
            TeacherRow {
                objectName: "teacher.account"
                text: "Account & wrap-up processing"
                symbol: "person.crop.circle"
                onClicked: accountSheet.open()
            }

            TeacherRow {
                objectName: "teacher.macSetup"
                text: "Local AI setup"
                symbol: "desktopcomputer"
                chevron: false
                onClicked: workspace.openMacSetup()
            }
            ZaveDisclosurePanel {
                id: connection
                objectName: "teacher.connection"
                title: workspace.connectionLabel
                icon: "desktopcomputer"
                ColumnLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    ZaveInputField {
                        objectName: "teacher.teacherName"
                        placeholderText: "Your name in lesson emails"
                        text: workspace.teacherName
                        onTextEdited: workspace.teacherName = text
                        Layout.fillWidth: true
                    }
                    ZaveInputField {
                        objectName: "teacher.preferredSender"
                        placeholderText: "Lesson email sender (optional)"
                        text: workspace.preferredSender
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onTextEdited: workspace.preferredSender = text
                        Layout.fillWidth: true
                    }
                    Caption {
                        text: "Mail uses this account when it is installed on this device. Review From before sending. Your usual Mail signature may still be added by Mail."
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "teacher.pair"
                        text: "Import computer pairing file"
                        onClicked: pairingChooser.open()
                    }
                    Caption {
                        text: "Lessons are transcribed on this device. Once the complete transcript is saved, the app deletes its recording and sends only text and selected materials to your paired computer. Incomplete transcription keeps the recording for retry."
                    }
                }
            }

            // A pairing file that would replace the working pairing: its address and certificate
            // to check, and the choice.
            TeacherGroup {
                objectName: "teacher.pairingConfirm"
                visible: workspace.confirmsPairing
                TeacherNote {
                    text: "Connect to your teacher computer?"
                    style: "headline"
                }
                TeacherNote {
                    objectName: "teacher.pairingConfirm.text"
                    text: workspace.pendingPairingText
                }
                RowLayout {
                    spacing: 8
                    ZavePrimaryButton {
                        limitsText: false
                        objectName: "teacher.pairingConfirm.connect"
                        text: "Connect this device"
                        onClicked: workspace.confirmPairing()
                    }
                    ZaveSecondaryButton {
                        limitsText: false
                        objectName: "teacher.pairingConfirm.cancel"
                        text: "Cancel"
                        onClicked: workspace.cancelPairing()
                    }
                }
            }

            Text {
                objectName: "teacher.status"
                visible: workspace.hasMessage
                text: workspace.message
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            RowLayout {
                visible: workspace.libraryOpen
                spacing: 8
                Layout.fillWidth: true
                Caption {
                    objectName: "teacher.syncMessage"
                    text: workspace.studentSyncMessage
                }
                ZaveSecondaryButton {
                    limitsText: false
                    objectName: "teacher.syncRoster"
                    symbol: "arrow.triangle.2.circlepath"
                    enabled: !workspace.syncingStudents
                    Accessible.name: "Refresh students and schedule"
                    onClicked: workspace.syncRoster()
                }
            }
            Caption {
                objectName: "teacher.verifiedThrough"
                visible: workspace.verifiedThrough !== ""
                text: workspace.verifiedThrough
            }

            Repeater {
                model: workspace.days
                delegate: ColumnLayout {
                    required property var modelData
                    spacing: 6
                    Layout.fillWidth: true
                    Heading {
                        objectName: "teacher.day." + modelData.key
                        text: modelData.heading
                    }
                    Repeater {
                        model: modelData.rows
                        delegate: TeacherRow {
                            required property var modelData
                            objectName: "teacher.scheduled." + modelData.id
                            text: modelData.name
                            detail: modelData.instrument
                            trailing: modelData.time
                            onClicked: view.openStudent(modelData.studentID)
                        }
                    }
                }
            }
            Heading {
                visible: workspace.days.length === 0
                text: "Teaching schedule"
            }
            Text {
                objectName: "teacher.emptySchedule"
                visible: workspace.days.length === 0
                text: workspace.emptyScheduleText
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            ZaveDisclosurePanel {
                id: allStudents
                objectName: "teacher.allStudents"
                title: "All students · " + workspace.studentCount
                icon: "person.crop.circle"
                expanded: view.allStudentsExpanded
                onExpandedChanged: view.allStudentsExpanded = expanded
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    // Made a batch at a time: a long roster never holds up the page's first frame.
                    TeacherRowBatches {
                        id: studentBatches
                        rows: workspace.students
                        batch: 30
                    }
                    Repeater {
                        model: studentBatches.model
                        delegate: TeacherRow {
                            required property var row
                            objectName: "teacher.student." + row.id
                            text: row.name
                            onClicked: view.openStudent(row.id)
                        }
                    }
                }
            }
            ZaveSecondaryButton {
                limitsText: false
                objectName: "teacher.addStudent"
                text: "Add student"
                symbol: "person.badge.plus"
                onClicked: {
                    view.editingID = ""
                    view.editing = true
                }
            }

            TeacherMaterialsSection {
                visible: workspace.materials.length > 0
                materials: workspace.materials
                lessonID: workspace.recordingID
                store: workspace.store
                onSelected: material => {
                    view.previewLessonID = workspace.recordingID
                    view.previewMaterial = material
                    preview.shown = true
                }
            }

            TeacherRow {
                objectName: "teacher.guide"
                text: "Teacher guide"
                symbol: "book"
                onClicked: view.guideShown = true
            }

            Heading { text: "App mode" }
            TeacherModeControl { session: view.session }
        }

        TeacherStudentLessons {
            id: studentPage
            visible: view.studentPageID !== ""
            session: view.session
            studentID: view.studentPageID
            onEditStudent: id => {
                view.editingID = id
                view.editing = true
            }
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Loader {
            active: view.guideShown
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: TeacherQuickStartGuide {}
        }
    }

    Loader {
        anchors.fill: parent
        active: view.editing
        sourceComponent: TeacherStudentEditor {
            session: view.session
            studentID: view.editingID
            onClosed: view.editing = false
        }
    }
    Loader {
        active: view.scheduleVisible
        sourceComponent: TeacherScheduleView {
            store: workspace.store
            shown: true
            onDismissed: view.scheduleVisible = false
        }
    }
    // The material preview of the next lesson's (or the recorded lesson's) materials.
    property var previewMaterial
    property string previewLessonID
    TeacherMaterialPreview {
        id: preview
        store: workspace.store
        material: view.previewMaterial
        lessonID: view.previewLessonID
    }

    ZaveFileChooser {
        id: pairingChooser
        objectName: "teacher.pairingChooser"
        title: "Import computer pairing file"
        nameFilters: ["Pairing file (*.json)"]
        onPicked: file => workspace.importPairingFile(file)
    }
    // "Account & wrap-ups" as a sheet of its own; its "Done" closes it.
    T.Popup {
        id: accountSheet
        objectName: "teacher.accountSheet"
        parent: T.Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.min(40, parent.height / 10) : 0
        width: parent ? Math.min(parent.width, 560) : 360
        height: parent ? parent.height - y : 300
        modal: true
        focus: true
        padding: 0
        closePolicy: T.Popup.CloseOnEscape
        T.Overlay.modal: Rectangle { color: "#80000000" }
        background: Rectangle {
            radius: 12
            color: ZaveStyle.panelFace
            border.width: 1
            border.color: ZaveStyle.rule
        }
        contentItem: Loader {
            active: accountSheet.visible
            sourceComponent: TeacherAccountView {
                onDone: accountSheet.close()
            }
        }
    }
}
