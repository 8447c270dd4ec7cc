import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// The editor of one of the student's routines: its name, each step's name, minutes and
// musical setup, "Add your own step", and "Practice this step", which hands the step to the
// library. Every edit writes the routine list back and saves after a pause.
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    property var sheet
    property alias routineID: editor.routineID
    readonly property string pageTitle: "My routine"
    readonly property color green: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    objectName: "practice.savedRoutine"

    ZaveRoutineEditorModel {
        id: editor
        session: page.session
    }
    ZavePracticeGate {
        id: gate
        session: page.session
    }

    Text {
        objectName: "practice.routine.unavailable"
        visible: !editor.available
        text: "This routine is no longer available. Your saved sessions remain in My Music."
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: editor.available
        spacing: 10
        Layout.fillWidth: true

        ZaveHeading {
            objectName: "practice.routine.heading"
            eyebrow: "My routine"
            title: editor.title !== "" ? editor.title : "My routine"
            Layout.fillWidth: true
        }
        Loader {
            active: page.storageStatus !== null
            sourceComponent: page.storageStatus
            visible: active
            Layout.fillWidth: true
        }
        ZaveDisclosurePanel {
            objectName: "practice.routine.namePanel"
            title: "Edit routine name"
            icon: "pencil"
            PracticeField {
                objectName: "practice.routine.name"
                placeholderText: "Routine name"
                value: editor.title
                maximumLines: 1
                enabled: gate.editable
                Layout.fillWidth: true
                onEdited: text => editor.setTitle(text)
            }
        }
        Repeater {
            // By count: a step's section stays while its name is typed.
            model: editor.stepCount
            delegate: ZaveSection {
                id: step
                required property int index
                readonly property var modelData: editor.steps[index] || ({})
                objectName: "practice.routine.stepSection." + index
                title: modelData.heading || ""
                Layout.fillWidth: true
                Text {
                    objectName: "practice.routine.stepMinutes." + step.index
                    text: "About " + step.modelData.minutes + " min"
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    Layout.fillWidth: true
                }
                ZaveDisclosurePanel {
                    visible: step.modelData.hasGuide === true
                    title: "Steps & listening prompt"
                    icon: "ear"
                    accent: page.green
                    ZavePracticeGuideContent {
                        guide: step.modelData.guide || ({})
                        includeBody: false
                    }
                }
                MechanicalButtonStyle {
                    objectName: "practice.routine.step." + step.index
                    text: "Practice this step"
                    enabled: gate.canPractice
                    onClicked: page.sheet.chooseStep(editor.routineID, step.modelData.stepID)
                }
                ZaveDisclosurePanel {
                    objectName: "practice.routine.adjust." + step.index
                    title: "Adjust this step"
                    icon: "slider.horizontal.3"
                    enabled: gate.editable
                    ColumnLayout {
                        spacing: 10
                        Layout.fillWidth: true
                        PracticeField {
                            objectName: "practice.routine.stepName." + step.index
                            placeholderText: "Step name"
                            value: step.modelData.title || ""
                            maximumLines: 1
                            Layout.fillWidth: true
                            onEdited: text => editor.setStepTitle(step.modelData.stepID, text)
                        }
                        RowLayout {
                            spacing: 10
                            Layout.fillWidth: true
                            Text {
                                text: step.modelData.minutes + " min"
                                textFormat: Text.PlainText
                                font: ZaveStyle.control
                                color: ZaveStyle.ink
                                Layout.fillWidth: true
                            }
                            ZaveStepper {
                                objectName: "practice.routine.stepMinutesStepper." + step.index
                                from: 1
                                to: 720
                                stepSize: 1
                                value: step.modelData.minutes || 1
                                Accessible.name: step.modelData.minutes + " min"
                                onValueModified: editor.setStepMinutes(step.modelData.stepID, value)
                            }
                        }
                        ZaveMenuStyle {
                            objectName: "practice.routine.stepSetup." + step.index
                            model: step.modelData.setupChoices || []
                            currentIndex: step.modelData.setupIndex || 0
                            Accessible.name: "Musical setup"
                            Accessible.description: currentText
                            Layout.fillWidth: true
                            onActivated: index => editor.setStepSetup(step.modelData.stepID, index)
                        }
                    }
                }
            }
        }
        MechanicalButtonStyle {
            objectName: "practice.routine.addStep"
            text: "Add your own step"
            enabled: gate.editable
            onClicked: editor.addStep()
        }
        Text {
            text: "Use Chart & setup inside a session to attach a chart. Recording, notes and the practice clock stay available there."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
