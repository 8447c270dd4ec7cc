import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// The audio library: a card per stem project that opens it, an unfolding card per recording
// with its page and removal, and the recently removed records with the recovery of copied
// imports. Every action is a session operation.
Item {
    id: audioList
    property QtObject session
    property Component originalShare
    property Component storageStatus
    // Called with a project id when its card is tapped.
    property var openProject: null
    readonly property ZaveAudioLibraryModel library: libraryModel
    property string removal: ""

    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveAudioLibraryModel {
        id: libraryModel
        session: audioList.session
    }

    ColumnLayout {
        id: column
        width: audioList.width
        spacing: 12

        Repeater {
            model: libraryModel.projects
            delegate: ZaveLibraryCard {
                id: projectCard
                required property string projectID
                required property string title
                required property string detail
                accent: LibraryPalette.amber
                Layout.fillWidth: true
                T.AbstractButton {
                    objectName: "audio.project.open." + projectCard.projectID
                    Accessible.role: Accessible.Button
                    Accessible.name: projectCard.title
                    implicitHeight: Math.max(44, implicitContentHeight)
                    Layout.fillWidth: true
                    ZaveFocusRing { cornerRadius: 6 }
                    onClicked: if (typeof audioList.openProject === "function") audioList.openProject(projectCard.projectID)
                    contentItem: ZaveLibraryLabel {
                        title: projectCard.title
                        icon: "slider.vertical.3"
                        detail: projectCard.detail
                        accent: LibraryPalette.amber
                    }
                }
            }
        }

        Repeater {
            model: libraryModel.items
            delegate: ZaveLibraryCard {
                id: itemCard
                required property string itemID
                required property string title
                required property string detail
                objectName: "audio.item.card." + itemID
                accent: LibraryPalette.sage
                Layout.fillWidth: true

                ZaveDisclosureStyle {
                    id: disclosure
                    objectName: "audio.item.open." + itemCard.itemID
                    accessibleTitle: itemCard.title
                    Layout.fillWidth: true
                    label: ZaveLibraryLabel {
                        title: itemCard.title
                        icon: "waveform"
                        detail: itemCard.detail
                        accent: LibraryPalette.sage
                    }
                    Loader {
                        active: disclosure.expanded
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ColumnLayout {
                            spacing: 10
                            ZaveAudioItemContent {
                                session: audioList.session
                                itemID: itemCard.itemID
                                originalShare: audioList.originalShare
                                storageStatus: audioList.storageStatus
                            }
                            MechanicalButtonStyle {
                                objectName: "audio.item.remove." + itemCard.itemID
                                text: "Remove from library"
                                compact: true
                                Accessible.description: itemCard.title
                                onClicked: {
                                    audioList.removal = itemCard.itemID
                                    confirm.open()
                                }
                            }
                        }
                    }
                }
            }
        }

        ZaveDisclosureStyle {
            objectName: "audio.recovery"
            accessibleTitle: "Recently removed & recovery"
            Layout.fillWidth: true
            label: Text {
                text: "Recently removed & recovery"
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
            }
            Repeater {
                model: libraryModel.removedItems
                delegate: ZaveControlGroup {
                    id: removedItem
                    required property string itemID
                    required property string title
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    Text {
                        text: removedItem.title
                        textFormat: Text.PlainText
                        font: ZaveStyle.controlFont(Font.Normal)
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    MechanicalButtonStyle {
                        objectName: "audio.item.restore." + removedItem.itemID
                        text: "Restore"
                        compact: true
                        Accessible.description: removedItem.title
                        onClicked: libraryModel.restore(removedItem.itemID)
                    }
                }
            }
            Repeater {
                model: libraryModel.removedProjects
                delegate: ZaveControlGroup {
                    id: removedProject
                    required property string projectID
                    required property string title
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    Text {
                        objectName: "audio.project.removed." + removedProject.projectID
                        text: removedProject.title
                        textFormat: Text.PlainText
                        font: ZaveStyle.controlFont(Font.Normal)
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    MechanicalButtonStyle {
                        objectName: "audio.project.restore." + removedProject.projectID
                        text: "Restore project"
                        compact: true
                        Accessible.description: removedProject.title
                        onClicked: libraryModel.restoreProject(removedProject.projectID)
                    }
                }
            }
            MechanicalButtonStyle {
                objectName: "audio.recoverImports"
                text: "Recover copied imports"
                compact: true
                onClicked: libraryModel.recoverImports()
            }
        }
    }

    ConfirmationDialog {
        id: confirm
        objectName: "audio.removeAlert"
        title: "Remove this audio from the library?"
        message: "The original and project references remain. Restore is available here."
        actionText: "Remove audio"
        destructive: true
        actionObjectName: "audio.removeConfirm"
        cancelObjectName: "audio.removeCancel"
        onConfirmed: if (audioList.removal !== "") libraryModel.remove(audioList.removal)
    }
}
