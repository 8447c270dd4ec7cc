import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// One practice idea's instructions, with "Practice this idea", inside the library's sheet.
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    property var sheet
    property string ideaID
    readonly property string pageTitle: "Practice idea"
    readonly property var guide: library.ideaGuide(ideaID)

    objectName: "practice.ideaPreview"

    ZavePracticeLibraryModel {
        id: library
    }
    ZavePracticeGate {
        id: gate
        session: page.session
    }

    ZaveHeading {
        eyebrow: "Practice idea"
        title: page.guide.title || ""
        Layout.fillWidth: true
    }
    ZaveSection {
        title: "Try this"
        Layout.fillWidth: true
        ZavePracticeGuideContent {
            guide: page.guide
            includeBody: true
        }
    }
    MechanicalButtonStyle {
        objectName: "practice.idea.begin"
        text: "Practice this idea"
        active: true
        enabled: gate.canPractice
        onClicked: page.sheet.chooseIdea(page.ideaID)
    }
    Loader {
        active: page.storageStatus !== null
        sourceComponent: page.storageStatus
        visible: active
        Layout.fillWidth: true
    }
}
