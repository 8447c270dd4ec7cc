import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// One starting routine in full: its parts with their ideas, and "Add to My Music", which
// copies it once into the student's routines; afterwards "Open my routine".
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    property var sheet
    property alias templateID: routine.templateID
    readonly property string pageTitle: "Starting routine"
    readonly property color green: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    objectName: "practice.startingRoutine"

    ZaveStartingRoutineModel {
        id: routine
        session: page.session
    }

    ZaveHeading {
        eyebrow: "Starting routine"
        title: routine.title
        Layout.fillWidth: true
    }
    Text {
        objectName: "practice.routine.detail"
        text: routine.detail
        textFormat: Text.PlainText
        font: ZaveStyle.body
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    EquipmentLabel {
        objectName: "practice.routine.total"
        text: "About " + routine.totalMinutes + " min \u00B7 change the time to suit you"
        Layout.fillWidth: true
    }
    Loader {
        active: page.storageStatus !== null
        sourceComponent: page.storageStatus
        visible: active
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "practice.routine.add"
        visible: routine.ownRoutineID === ""
        text: routine.adding ? "Saving routine\u2026" : "Add to My Music"
        active: true
        enabled: routine.canAdd
        onClicked: routine.addRoutine()
    }
    MechanicalButtonStyle {
        objectName: "practice.routine.openSaved"
        visible: routine.ownRoutineID !== ""
        text: "Open my routine"
        symbol: "chevron.right"
        active: true
        onClicked: page.sheet.openRoutine(routine.ownRoutineID)
    }
    Text {
        objectName: "practice.routine.message"
        visible: routine.message !== ""
        text: routine.message
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Repeater {
        model: routine.parts
        delegate: ZaveSection {
            id: part
            required property var modelData
            required property int index
            objectName: "practice.routine.part." + index
            title: modelData.heading
            Layout.fillWidth: true
            EquipmentLabel {
                text: "About " + part.modelData.minutes + " min"
                Layout.fillWidth: true
            }
            Text {
                visible: part.modelData.hasIdea
                text: part.modelData.body
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline")
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ZaveDisclosurePanel {
                objectName: "practice.routine.part." + part.index + ".steps"
                visible: part.modelData.hasIdea
                title: "Steps & listening prompt"
                icon: "ear"
                accent: page.green
                ZavePracticeGuideContent {
                    guide: part.modelData.guide
                    includeBody: false
                }
            }
            Text {
                visible: !part.modelData.hasIdea
                text: "This routine cannot be added until its missing idea is restored."
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
