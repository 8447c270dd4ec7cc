import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The saved grooves, each opened from its card, the import of a groove, strum pattern or kit
// file (picked, or dropped on the page), and every kept original import with its conversion
// state and the control that shares the untouched file. Hosts hand it the one session.
Item {
    id: rhythmPage
    property QtObject session
    readonly property ZaveRhythmLibraryModel library: rhythmLibrary
    readonly property color grooveAccent: LibraryPalette.amber
    readonly property color originalAccent: LibraryPalette.sage

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveRhythmLibraryModel {
        id: rhythmLibrary
        session: rhythmPage.session
    }

    ZaveFileDrop {
        anchors.fill: parent
        onFileDropped: (file) => rhythmLibrary.importFile(file)
    }

    ColumnLayout {
        id: column
        width: rhythmPage.width
        spacing: 12

        // Built only for the cards in view: a library can hold hundreds of grooves.
        ListView {
            id: grooveList
            objectName: "rhythm.grooves"
            model: rhythmLibrary.grooves
            visible: count > 0
            spacing: 8
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            activeFocusOnTab: false
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 520)
            Accessible.role: Accessible.List
            Accessible.name: "Saved grooves"

            delegate: ZaveLibraryCard {
                id: card
                required property string grooveID
                required property string title
                required property string detail
                objectName: "rhythm.groove." + grooveID
                width: ListView.view.width
                accent: rhythmPage.grooveAccent

                ZaveControlGroup {
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    ZaveLibraryLabel {
                        objectName: "rhythm.grooveLabel"
                        width: Math.min(implicitWidth, card.width - 110)
                        title: card.title
                        icon: "square.grid.3x3.fill"
                        detail: card.detail
                        accent: rhythmPage.grooveAccent
                    }
                    MechanicalButtonStyle {
                        objectName: "rhythm.open." + card.grooveID
                        text: "Open"
                        compact: true
                        Accessible.description: card.title
                        onClicked: rhythmLibrary.openGroove(card.grooveID)
                    }
                }
            }
        }

        MechanicalButtonStyle {
            objectName: "rhythm.import"
            text: "Import groove / strum / .ztokit"
            onClicked: picker.open()
        }

        // Said where the file was picked or dropped, not only in the main window.
        Text {
            objectName: "rhythm.importMessage"
            visible: text !== ""
            text: rhythmLibrary.importMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Layout.fillWidth: true
        }

        ZaveDisclosureStyle {
            id: originals
            objectName: "rhythm.originals"
            accessibleTitle: "Original imports"
            label: Text {
                text: "Original imports"
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
            }
            Repeater {
                model: rhythmLibrary.imports
                delegate: ZaveLibraryCard {
                    id: importCard
                    required property string recordID
                    required property string assetID
                    required property string title
                    required property string state
                    objectName: "rhythm.import." + recordID
                    accent: rhythmPage.originalAccent
                    ZaveLibraryLabel {
                        title: importCard.title
                        icon: "doc"
                        detail: importCard.state
                        accent: rhythmPage.originalAccent
                    }
                    ZaveOriginalShare {
                        session: rhythmPage.session
                        assetID: importCard.assetID
                    }
                }
            }
        }

        ZaveHelpButton {
            objectName: "rhythm.help"
            title: "Grooves & originals"
            detail: "Import a groove, Strum pattern or drum kit from your computer. Open a groove to play and edit it; your current setup is backed up in My Music. Share original sends the untouched imported file. Share edited groove sends your changes."
        }

    }

    ZaveFileChooser {
        id: picker
        objectName: "rhythm.picker"
        title: "Import groove, strum or kit"
        nameFilters: ["Groove, strum or kit files (*.json *.ztokit *.zto-groove)", "All files (*)"]
        onPicked: (file) => rhythmLibrary.importFile(file)
    }
}
