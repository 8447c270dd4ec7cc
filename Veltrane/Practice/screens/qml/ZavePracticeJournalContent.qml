import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.PracticeScreens

// The list of practice sessions: a card per session that is not removed (opening it on the
// practice page, with a remove button behind a confirmation), the recently removed ones with
// Restore, and the way to choose a new practice idea. Only the cards in view are made.
ColumnLayout {
    id: list
    property QtObject session
    // The session the confirmation is about.
    property string removal
    readonly property color accent: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)

    spacing: 10
    Layout.fillWidth: true

    ZavePracticeJournalModel {
        id: journal
        session: list.session
    }

    ListView {
        id: cards
        objectName: "practice.sessions"
        readonly property real tallest: 640
        visible: count > 0
        model: journal.cards
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, tallest)
        T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }
        delegate: ZaveLibraryCard {
            id: card
            required property var modelData
            width: cards.width
            accent: list.accent
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                PracticePlainButton {
                    objectName: "practice.session.open." + card.modelData.runID
                    Accessible.name: card.modelData.title
                    Accessible.description: card.modelData.detail
                    Layout.fillWidth: true
                    contentItem: ZaveLibraryLabel {
                        title: card.modelData.title
                        icon: "clock"
                        detail: card.modelData.detail
                        accent: list.accent
                    }
                    onClicked: journal.open(card.modelData.runID)
                }
                MechanicalButtonStyle {
                    objectName: "practice.session.remove." + card.modelData.runID
                    symbol: "minus"
                    compact: true
                    Accessible.name: "Remove " + card.modelData.title
                    onClicked: {
                        list.removal = card.modelData.runID
                        removeAlert.open()
                    }
                }
            }
        }
    }

    ZaveDisclosurePanel {
        id: removedPanel
        objectName: "practice.sessions.removed"
        visible: journal.removed.length > 0
        title: "Recently removed sessions"
        icon: "arrow.uturn.backward"
        accent: list.accent
        // The rows are made only while the group is open.
        Loader {
            active: removedPanel.expanded
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: 6
                Repeater {
                    model: journal.removed
                    delegate: RowLayout {
                        required property var modelData
                        spacing: 8
                        Layout.fillWidth: true
                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font: ZaveStyle.control
                            color: ZaveStyle.ink
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        MechanicalButtonStyle {
                            objectName: "practice.session.restore." + modelData.runID
                            text: "Restore"
                            compact: true
                            Accessible.description: modelData.title
                            onClicked: journal.restore(modelData.runID)
                        }
                    }
                }
            }
        }
    }

    MechanicalButtonStyle {
        objectName: "practice.sessions.choose"
        text: "Choose a practice idea"
        compact: true
        onClicked: journal.chooseIdea()
    }

    ConfirmationDialog {
        id: removeAlert
        objectName: "practice.session.removeAlert"
        title: "Remove this session?"
        message: "Restore is available here. Recordings, tasks, charts and setups stay in My Music."
        actionText: "Remove session"
        destructive: true
        actionObjectName: "practice.session.remove.confirm"
        cancelObjectName: "practice.session.remove.cancel"
        onConfirmed: {
            if (list.removal !== "")
                journal.remove(list.removal)
        }
    }
}
