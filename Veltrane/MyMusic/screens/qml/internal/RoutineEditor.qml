import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens

// The Routines section: each routine in a panel with its name and steps, and a field to add
// a routine. Every edit goes straight to the session's routines, which saves them.
ColumnLayout {
    id: editor
    property QtObject session
    property MyMusicModel library
    // The name being typed for a new routine: view state of the page.
    property string routineTitle

    spacing: 10
    Layout.fillWidth: true

    Repeater {
        model: editor.library ? editor.library.routines : null
        delegate: ZaveDisclosurePanel {
            id: routinePanel
            readonly property string routineID: model.routineID
            readonly property string routineTitle: model.title
            objectName: "routine." + routineID
            title: model.displayTitle
            icon: "list.number"
            accent: LibraryPalette.amber

            ZaveInputField {
                objectName: "routine.title." + routinePanel.routineID
                placeholderText: "Routine name"
                text: routinePanel.routineTitle
                enabled: editor.library.canEdit
                onTextEdited: editor.library.setRoutineTitle(routinePanel.routineID, text)
                Layout.fillWidth: true
            }

            Repeater {
                model: RoutineStepListModel {
                    session: editor.session
                    routineID: routinePanel.routineID
                }
                delegate: ZaveDisclosurePanel {
                    id: stepPanel
                    readonly property string stepID: model.stepID
                    readonly property string stepTitle: model.title
                    readonly property int minutes: model.minutes
                    readonly property int setupChoice: model.setupChoice
                    objectName: "step." + stepID
                    title: model.displayTitle
                    icon: "music.note"
                    accent: LibraryPalette.sage

                    ZaveGrowingInputField {
                        objectName: "step.title." + stepPanel.stepID
                        placeholderText: "Practice"
                        text: stepPanel.stepTitle
                        enabled: editor.library.canEdit
                        onTextChanged: {
                            if (text !== stepPanel.stepTitle)
                                editor.library.setStepTitle(routinePanel.routineID, stepPanel.stepID, text)
                        }
                        Layout.fillWidth: true
                    }
                    MinutesStepper {
                        objectName: "step.minutes." + stepPanel.stepID
                        value: stepPanel.minutes
                        enabled: editor.library.canEdit
                        onModified: minutes => editor.library.setStepMinutes(routinePanel.routineID, stepPanel.stepID, minutes)
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Text {
                            text: "Setup"
                            textFormat: Text.PlainText
                            font: ZaveStyle.control
                            color: ZaveStyle.ink
                            Layout.fillWidth: true
                        }
                        ZaveMenuStyle {
                            objectName: "step.setup." + stepPanel.stepID
                            model: editor.library.setupChoices
                            currentIndex: stepPanel.setupChoice
                            enabled: editor.library.canEdit
                            Accessible.name: "Setup"
                            onActivated: index => editor.library.setStepSetup(routinePanel.routineID, stepPanel.stepID, index)
                        }
                    }
                    MechanicalButtonStyle {
                        objectName: "step.practice." + stepPanel.stepID
                        text: "Practice this step"
                        compact: true
                        enabled: editor.library.canEdit
                        onClicked: editor.library.practiceStep(routinePanel.routineID, stepPanel.stepID)
                    }
                }
            }

            MechanicalButtonStyle {
                objectName: "routine.addStep." + routinePanel.routineID
                text: "Add practice"
                compact: true
                enabled: editor.library.canEdit
                onClicked: editor.library.addStep(routinePanel.routineID)
            }
        }
    }

    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        ZaveInputField {
            objectName: "routine.new.title"
            placeholderText: "Routine name"
            text: editor.routineTitle
            onTextEdited: editor.routineTitle = text
            Layout.fillWidth: true
        }
        MechanicalButtonStyle {
            objectName: "routine.new.add"
            text: "Add"
            compact: true
            enabled: editor.library !== null && editor.library.canEdit && !editor.library.isBlank(editor.routineTitle)
            onClicked: {
                editor.library.addRoutine(editor.routineTitle)
                editor.routineTitle = ""
            }
        }
    }
}
