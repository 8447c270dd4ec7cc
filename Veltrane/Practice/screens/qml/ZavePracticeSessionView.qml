import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.PracticeScreens

// The practice page: the storage banner, the editor of the selected practice session or,
// when none is selected, the idea chooser, and a folded panel with the practice library and
// the saved sessions. The shell hands it the session and the banner:
// ZavePracticeSessionView { session: ...; storageStatus: Component { ZaveStorageStatus {...} } }.
ZavePage {
    id: page
    property QtObject session
    property Component storageStatus
    // The run last shown, so that only a change of selection scrolls the page.
    property string shownRunID: ""
    // The library section requested ("ideas", "routines", "mine"); empty while it is closed.
    property string practiceLibrary: ""
    readonly property color amber: ZaveStyle.palette("#DC9C2F", 0xDDA94E, 0xBE842B)
    readonly property color greenGrey: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    objectName: "practice.page"

    ZavePracticePageModel {
        id: practice
        session: page.session
        onSelectedRunIDChanged: page.selectionMoved()
    }

    function selectionMoved() {
        const now = practice.selectedRunID
        const before = page.shownRunID
        page.shownRunID = now
        if (now === "" || now === before)
            return
        // The new editor is laid out first, then scrolled to the top.
        Qt.callLater(function () {
            if (!editorLoader.item)
                return
            scrollAnimation.to = Math.max(0, Math.min(editorLoader.mapToItem(page.flickable.contentItem, 0, 0).y - 12,
                                                      page.flickable.contentHeight - page.flickable.height))
            scrollAnimation.restart()
        })
    }
    Component.onCompleted: page.shownRunID = practice.selectedRunID

    ZavePracticeLibraryPresenter {
        session: page.session
        storageStatus: page.storageStatus
        section: page.practiceLibrary
        onSectionCleared: page.practiceLibrary = ""
    }

    NumberAnimation {
        id: scrollAnimation
        target: page.flickable
        property: "contentY"
        duration: 250
        easing.type: Easing.InOutQuad
    }

    Loader {
        active: page.storageStatus !== null
        sourceComponent: page.storageStatus
        visible: active
        Layout.fillWidth: true
    }

    Loader {
        id: editorLoader
        objectName: "practice.activeIdea"
        // Keyed by the run: another selection builds a fresh editor.
        property string runID: practice.selectedRunID
        visible: runID !== ""
        Layout.fillWidth: true
        function rebuild() {
            sourceComponent = null
            if (runID !== "")
                sourceComponent = editorComponent
        }
        // Built after the change that selected the run has finished.
        onRunIDChanged: Qt.callLater(rebuild)
        Component.onCompleted: rebuild()
    }
    Component {
        id: editorComponent
        ZavePracticeRunEditor {
            session: page.session
            runID: editorLoader.runID
        }
    }

    ZaveSection {
        objectName: "practice.choose"
        visible: practice.selectedRunID === ""
        title: "Choose an idea"
        Loader {
            // Made afresh each time it appears: the search and the name start empty.
            active: practice.selectedRunID === ""
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                id: chooser
                property string name: ""
                spacing: 10
                PracticeField {
                    objectName: "practice.search"
                    placeholderText: "Find a practice idea"
                    value: practice.search
                    maximumLines: 1
                    Layout.fillWidth: true
                    onEdited: text => practice.search = text
                }
                Repeater {
                    model: practice.ideas
                    delegate: PracticePlainButton {
                        id: ideaButton
                        required property var modelData
                        objectName: "practice.idea." + modelData.ideaID
                        Accessible.name: modelData.title
                        Accessible.description: "Open this practice idea and its steps"
                        Layout.fillWidth: true
                        onClicked: practice.beginIdea(modelData.ideaID)
                        contentItem: ZaveLibraryCard {
                            accent: page.greenGrey
                            EquipmentLabel { text: ideaButton.modelData.tag; Layout.fillWidth: true }
                            Text {
                                text: ideaButton.modelData.title
                                textFormat: Text.PlainText
                                font: ZaveStyle.heading(18, "headline")
                                color: ZaveStyle.ink
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Text {
                                text: ideaButton.modelData.body
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("subheadline")
                                color: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Text {
                    objectName: "practice.noIdeas"
                    visible: practice.ideas.length === 0
                    text: "No matching ideas"
                    textFormat: Text.PlainText
                    font: ZaveStyle.control
                    color: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
                }
                ColumnLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    PracticeField {
                        id: nameField
                        objectName: "practice.name"
                        placeholderText: "Name your idea"
                        value: chooser.name
                        maximumLines: 1
                        Layout.fillWidth: true
                        onEdited: text => chooser.name = text
                    }
                    MechanicalButtonStyle {
                        objectName: "practice.begin"
                        text: "Begin"
                        compact: true
                        enabled: chooser.name.trim() !== ""
                        onClicked: {
                            const typed = chooser.name
                            chooser.name = ""
                            practice.beginNamed(typed)
                        }
                    }
                }
            }
        }
    }

    ZaveDisclosurePanel {
        objectName: "practice.more"
        title: "Ideas & saved sessions"
        icon: "sparkle"
        accent: page.amber
        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "practice.library.open"
                text: "Ideas & routines"
                compact: true
                onClicked: page.practiceLibrary = "ideas"
            }
            ZaveDisclosurePanel {
                objectName: "practice.saved"
                title: "Saved sessions"
                icon: "clock.arrow.circlepath"
                accent: page.greenGrey
                ZavePracticeJournalContent {
                    session: page.session
                }
            }
        }
    }
}
