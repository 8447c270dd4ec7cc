import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// The practice library page: the Browse picker over its three sections; the ideas with
// their search and focus, the starting routines, and the student's own routines. Cards open
// their pages inside the library's sheet.
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    // The presenter: it opens the pages and takes the choices.
    property var sheet
    // "ideas", "routines" or "mine"; starts at the section the owner asked for.
    property string section: "ideas"
    readonly property string pageTitle: "Practice library"
    readonly property var sectionKeys: ["ideas", "routines", "mine"]
    readonly property color amber: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
    readonly property color green: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property int columns: width >= 700 && !ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1") ? 2 : 1

    objectName: "practice.libraryPage"

    ZavePracticeLibraryModel {
        id: library
        session: page.session
    }

    ZaveHeading {
        eyebrow: "Practice"
        title: "Find a starting point"
        Layout.fillWidth: true
    }
    ZavePanel {
        showsAccent: true
        Layout.fillWidth: true
        ZaveMenuStyle {
            objectName: "practice.library.section"
            model: library.sections
            currentIndex: Math.max(0, page.sectionKeys.indexOf(page.section))
            Accessible.name: "Browse"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => page.section = page.sectionKeys[index]
        }
    }

    // Ideas.
    ColumnLayout {
        objectName: "practice.library.ideas"
        visible: page.section === "ideas"
        spacing: 10
        Layout.fillWidth: true
        PracticeField {
            id: searchField
            objectName: "practice.library.search"
            placeholderText: "Search ideas, steps or chord names"
            value: library.search
            maximumLines: 1
            Layout.fillWidth: true
            onEdited: text => library.search = text
            Keys.onReturnPressed: searchField.focus = false
            Keys.onEnterPressed: searchField.focus = false
        }
        ZaveMenuStyle {
            objectName: "practice.library.category"
            model: library.categories
            currentIndex: library.category
            Accessible.name: "Focus"
            Accessible.description: currentText
            Layout.fillWidth: true
            onActivated: index => library.category = index
        }
        Text {
            objectName: "practice.library.count"
            text: library.ideaCount + " ideas"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.mutedText
        }
        GridLayout {
            columns: page.columns
            columnSpacing: 12
            rowSpacing: 12
            Layout.fillWidth: true
            Repeater {
                model: library.catalogue
                delegate: PracticePlainButton {
                    id: ideaCard
                    required property var modelData
                    required property int index
                    objectName: "practice.idea." + modelData.ideaID
                    visible: library.matches[index] === true
                    Accessible.name: modelData.title
                    Accessible.description: "Open this practice idea and its steps"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    Layout.fillHeight: true
                    onClicked: page.sheet.openIdea(modelData.ideaID)
                    contentItem: ZaveLibraryCard {
                        accent: page.amber
                        ColumnLayout {
                            spacing: 7
                            Layout.fillWidth: true
                            EquipmentLabel { text: ideaCard.modelData.tag; Layout.fillWidth: true }
                            Text {
                                text: ideaCard.modelData.title
                                textFormat: Text.PlainText
                                font: ZaveStyle.heading(20, "headline")
                                color: ZaveStyle.ink
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Text {
                                text: ideaCard.modelData.body
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("subheadline")
                                color: ZaveStyle.mutedText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }
        }
        ColumnLayout {
            objectName: "practice.library.empty"
            visible: library.ideaCount === 0
            spacing: 10
            Layout.fillWidth: true
            Text {
                text: "No matching ideas. Try a different word or choose All ideas."
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "practice.library.showAll"
                text: "Show all ideas"
                onClicked: library.showAll()
            }
        }
    }

    // Starting routines.
    ColumnLayout {
        objectName: "practice.library.routines"
        visible: page.section === "routines"
        spacing: 10
        Layout.fillWidth: true
        Text {
            text: "Starting points, not a schedule. Change the time or skip a step."
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.mutedText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        GridLayout {
            columns: page.columns
            columnSpacing: 12
            rowSpacing: 12
            Layout.fillWidth: true
            Repeater {
                model: library.templates
                delegate: PracticePlainButton {
                    id: templateCard
                    required property var modelData
                    objectName: "practice.routine." + modelData.templateID
                    Accessible.name: modelData.title
                    Accessible.description: modelData.label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    Layout.fillHeight: true
                    onClicked: page.sheet.openTemplate(modelData.templateID)
                    contentItem: ZaveLibraryCard {
                        accent: page.green
                        ColumnLayout {
                            spacing: 7
                            Layout.fillWidth: true
                            EquipmentLabel { text: templateCard.modelData.label; Layout.fillWidth: true }
                            Text {
                                text: templateCard.modelData.title
                                textFormat: Text.PlainText
                                font: ZaveStyle.heading(20, "headline")
                                color: ZaveStyle.ink
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Text {
                                text: templateCard.modelData.detail
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("subheadline")
                                color: ZaveStyle.mutedText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }
        }
    }

    // My routines.
    ColumnLayout {
        objectName: "practice.library.mine"
        visible: page.section === "mine"
        spacing: 10
        Layout.fillWidth: true
        Loader {
            active: page.storageStatus !== null && page.section === "mine"
            sourceComponent: page.storageStatus
            visible: active
            Layout.fillWidth: true
        }
        ColumnLayout {
            objectName: "practice.library.noRoutines"
            visible: library.routines.length === 0
            spacing: 10
            Layout.fillWidth: true
            Text {
                text: "Choose a starting routine, then make it yours. Your own routines also appear here."
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.mutedText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            MechanicalButtonStyle {
                objectName: "practice.library.browseRoutines"
                text: "Browse starting routines"
                onClicked: page.section = "routines"
            }
        }
        GridLayout {
            columns: page.columns
            columnSpacing: 12
            rowSpacing: 12
            Layout.fillWidth: true
            Repeater {
                model: library.routines
                delegate: PracticePlainButton {
                    id: routineCard
                    required property var modelData
                    objectName: "practice.myRoutine." + modelData.routineID
                    Accessible.name: modelData.title
                    Accessible.description: modelData.detail
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    onClicked: page.sheet.openRoutine(modelData.routineID)
                    contentItem: ZaveLibraryCard {
                        accent: page.green
                        ZaveLibraryLabel {
                            title: routineCard.modelData.title
                            icon: "list.number"
                            detail: routineCard.modelData.detail
                            accent: page.green
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
