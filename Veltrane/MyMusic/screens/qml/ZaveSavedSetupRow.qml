import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens

// One saved setup: its title, tempo and when it was saved, rename and delete, and the three
// loads (the progression only, the rhythm only, the whole setup). The row's message tells
// what a partial load kept. Its questions are made only when asked, so a row stays light.
Item {
    id: row
    property QtObject session
    property MyMusicModel library
    property string setupID
    property string title
    property string tempoText
    property string savedText
    property bool hasComposition: true

    property bool renaming: false
    property bool confirmDelete: false
    property bool confirmLoad: false
    property string recallMessage
    property bool hasRecallMessage: false

    implicitHeight: column.implicitHeight + 20
    Layout.fillWidth: true

    function restore() {
        hasRecallMessage = false
        recallMessage = ""
        library.restoreSetup(setupID)
    }

    function showRecallMessage(text) {
        recallMessage = text
        hasRecallMessage = true
    }

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: LibraryPalette.setupRowFace
        cornerRadius: 6
    }

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: row.width - 20
        spacing: 6

        RowLayout {
            spacing: 4
            Layout.fillWidth: true
            ZaveLibraryLabel {
                objectName: "setup.label." + row.setupID
                title: row.title
                icon: "slider.horizontal.3"
                detail: row.savedText !== "" ? row.tempoText + " \u00B7 " + row.savedText : row.tempoText
                accent: LibraryPalette.amber
            }
            IconButton {
                objectName: "setup.rename." + row.setupID
                symbol: "pencil"
                color: LibraryPalette.muted
                Accessible.name: "Rename " + row.title
                onClicked: row.renaming = true
            }
            IconButton {
                objectName: "setup.delete." + row.setupID
                symbol: "trash"
                color: ZaveStyle.red
                enabled: row.library !== null && row.library.canEdit
                Accessible.name: "Delete saved music"
                onClicked: row.confirmDelete = true
            }
        }

        GridLayout {
            id: loads
            // Side by side when the three fit, else one above the other.
            readonly property bool fitsRow: progression.implicitWidth + rhythm.implicitWidth + full.implicitWidth
                                            + 2 * columnSpacing <= column.width
            objectName: "setup.loads." + row.setupID
            columns: fitsRow ? 3 : 1
            columnSpacing: 6
            rowSpacing: 4
            readonly property bool canRecall: row.library !== null && row.library.canRecall

            MechanicalButtonStyle {
                id: progression
                objectName: "setup.progression." + row.setupID
                text: "Progression"
                compact: true
                enabled: row.hasComposition && loads.canRecall
                Accessible.name: "Load progression only"
                onClicked: {
                    if (row.library.recallProgression(row.setupID))
                        row.showRecallMessage("Progression loaded. Current rhythm and sounds kept. Press Play when ready.")
                }
            }
            MechanicalButtonStyle {
                id: rhythm
                objectName: "setup.rhythm." + row.setupID
                text: "Rhythm"
                compact: true
                enabled: loads.canRecall
                Accessible.name: "Load rhythm only"
                onClicked: {
                    if (row.library.recallRhythm(row.setupID))
                        row.showRecallMessage("Rhythm loaded. Current progression, tempo and sounds kept. Press Play when ready.")
                }
            }
            MechanicalButtonStyle {
                id: full
                objectName: "setup.restore." + row.setupID
                text: "Full setup"
                compact: true
                enabled: loads.canRecall
                Accessible.name: "Load full setup " + row.title
                // Music that no saved setup keeps would be lost: ask first.
                onClicked: {
                    if (row.library.currentMusicIsKept())
                        row.restore()
                    else
                        row.confirmLoad = true
                }
            }
        }

        Text {
            objectName: "setup.message." + row.setupID
            visible: row.hasRecallMessage
            text: row.recallMessage
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    Loader {
        objectName: "setup.renameSheet." + row.setupID
        active: row.renaming
        // The sheet is made anew each time, so it starts from the stored title.
        sourceComponent: Item {
            ZaveSetupRenameEditor {
                library: row.library
                session: row.session
                setupID: row.setupID
                storedTitle: row.title
                onClosed: row.renaming = false
            }
        }
    }

    Loader {
        active: row.confirmDelete
        sourceComponent: Item { ConfirmationDialog {
            objectName: "setup.deleteAlert." + row.setupID
            title: "Delete \u201C" + row.title + "\u201D?"
            message: "Removes this saved entry. Your current music, recordings and other saves stay available. Routine steps using this entry will use the current zave settings."
            actionText: "Delete saved music"
            destructive: true
            actionObjectName: "setup.delete.confirm"
            cancelObjectName: "setup.delete.cancel"
            onConfirmed: row.library.deleteSetup(row.setupID)
            onClosed: row.confirmDelete = false
            Component.onCompleted: open()
        } }
    }
    Loader {
        active: row.confirmLoad
        sourceComponent: Item { ConfirmationDialog {
            objectName: "setup.loadAlert." + row.setupID
            title: "Load \u201C" + row.title + "\u201D?"
            message: "Your current music is not in Saved music. Loading the full setup replaces it. Save music first to keep it."
            actionText: "Load full setup"
            actionObjectName: "setup.load.confirm"
            cancelObjectName: "setup.load.cancel"
            onConfirmed: row.restore()
            onClosed: row.confirmLoad = false
            Component.onCompleted: open()
        } }
    }
}
