import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// Chooses the drum sound of the groove: the built-in kits as a grid of choices, every
// imported kit as a card (status, roles and samples, use, prepare, remove, share the
// original), removed kits under "Recently removed" with Restore, and the import of a kit
// file (picked, or dropped on the page). Every control calls a session operation.
Item {
    id: kitPage
    property QtObject session
    readonly property ZaveDrumKitLibraryModel library: kitLibrary
    // The kit the remove confirmation is about, and whether it shows.
    property string removal
    property bool confirmRemoval: false
    readonly property color kitAccent: LibraryPalette.sage
    readonly property color issueColour: LibraryPalette.amber

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ZaveDrumKitLibraryModel {
        id: kitLibrary
        session: kitPage.session
    }

    ZaveFileDrop {
        anchors.fill: parent
        onFileDropped: (file) => kitLibrary.importFile(file)
    }

    ColumnLayout {
        id: column
        width: kitPage.width
        spacing: 12

        MechanicalButtonStyle {
            objectName: "kits.import"
            text: "Import drum kit"
            symbol: "square.and.arrow.down"
            compact: true
            onClicked: picker.open()
        }

        // Said where the file was picked or dropped, not only in the main window.
        Text {
            objectName: "kits.importMessage"
            visible: text !== ""
            text: kitLibrary.importMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.textStyleFont("subheadline")
            color: ZaveStyle.ink
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Layout.fillWidth: true
        }

        EquipmentLabel {
            text: "Veltrane sounds"
            Layout.fillWidth: true
        }

        GridLayout {
            objectName: "kits.builtIn"
            columns: ZaveStyle.largeText ? 1 : 2
            columnSpacing: 6
            rowSpacing: 6
            Layout.fillWidth: true
            Repeater {
                model: kitLibrary.builtInKits
                delegate: ZaveChordButtonStyle {
                    required property var modelData
                    objectName: "kit." + modelData.raw
                    text: modelData.title
                    active: modelData.active
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: kitLibrary.useBuiltInKit(modelData.raw)
                }
            }
        }

        Text {
            objectName: "kits.message"
            visible: kitLibrary.kitMessage !== ""
            text: kitLibrary.kitMessage
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "kits.none"
            visible: kitLibrary.presentKits.count === 0
            text: "No imported kits"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            Layout.fillWidth: true
        }

        Repeater {
            model: kitLibrary.presentKits
            delegate: ZaveLibraryCard {
                id: card
                required property string kitID
                required property string assetID
                required property string name
                required property string status
                required property bool hasIssue
                required property bool selected
                required property var roleRows
                required property string sampleLine
                required property string variationLine
                objectName: "kits.card." + kitID
                accent: kitPage.kitAccent

                ZaveLibraryLabel {
                    title: card.name
                    icon: "speaker.wave.2.fill"
                    accent: kitPage.kitAccent
                }
                Text {
                    objectName: "kits.status." + card.kitID
                    text: card.status
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: card.hasIssue ? kitPage.issueColour : LibraryPalette.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "kits.use." + card.kitID
                    text: card.selected ? "Samples selected" : "Use samples"
                    active: card.selected
                    compact: true
                    enabled: !card.hasIssue && kitLibrary.canUseSamples
                    Accessible.description: card.name
                    onClicked: kitLibrary.useKit(card.kitID)
                }
                ZaveDisclosureStyle {
                    objectName: "kits.roles." + card.kitID
                    accessibleTitle: "Roles & samples"
                    contentSpacing: 4
                    label: Text {
                        text: "Roles & samples"
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font: ZaveStyle.controlFont(Font.DemiBold)
                        color: ZaveStyle.ink
                    }
                    Repeater {
                        model: card.roleRows
                        delegate: Text {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("caption")
                            color: ZaveStyle.ink
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    Text {
                        objectName: "kits.samples." + card.kitID
                        text: card.sampleLine
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption")
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        visible: card.variationLine !== ""
                        text: card.variationLine
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("caption")
                        color: ZaveStyle.ink
                        Layout.fillWidth: true
                    }
                }
                ZaveControlGroup {
                    Layout.fillWidth: true
                    MechanicalButtonStyle {
                        objectName: "kits.prepare." + card.kitID
                        text: "Prepare for Practice"
                        compact: true
                        enabled: !card.hasIssue
                        Accessible.description: card.name
                        onClicked: kitLibrary.prepareKit(card.kitID)
                    }
                    MechanicalButtonStyle {
                        objectName: "kits.remove." + card.kitID
                        text: "Remove"
                        compact: true
                        Accessible.description: card.name
                        onClicked: {
                            kitPage.removal = card.kitID
                            kitPage.confirmRemoval = true
                        }
                    }
                }
                ZaveOriginalShare {
                    session: kitPage.session
                    assetID: card.assetID
                }
            }
        }

        ZaveDisclosureStyle {
            objectName: "kits.removed"
            visible: kitLibrary.removedKits.count > 0
            accessibleTitle: "Recently removed"
            label: Text {
                text: "Recently removed"
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
            }
            Repeater {
                model: kitLibrary.removedKits
                delegate: ZaveControlGroup {
                    id: removedRow
                    required property string kitID
                    required property string name
                    stacksAtLargeText: true
                    Layout.fillWidth: true
                    Text {
                        width: Math.max(0, removedRow.width - restoreButton.implicitWidth - 8)
                        text: removedRow.name
                        textFormat: Text.PlainText
                        font: ZaveStyle.controlFont(Font.Normal)
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                    }
                    MechanicalButtonStyle {
                        id: restoreButton
                        objectName: "kits.restore." + removedRow.kitID
                        text: "Restore"
                        compact: true
                        Accessible.description: removedRow.name
                        onClicked: kitLibrary.restoreKit(removedRow.kitID)
                    }
                }
            }
        }

        ZaveHelpButton {
            objectName: "kits.help"
            title: "Drum kits"
            detail: "Choose a built-in kit for a different drum sound, or import a kit from your computer. Prepare checks an imported kit; Use samples selects it. Press Play to hear it with your groove.\n\nIf a kit cannot load, the previous sound stays selected. Remove hides a kit; Restore brings it back. Saved musical setups remember your kit choice."
        }
    }

    ZaveFileChooser {
        id: picker
        objectName: "kits.picker"
        title: "Import drum kit"
        nameFilters: ["Drum kits (*.ztokit)", "All files (*)"]
        onPicked: (file) => kitLibrary.importFile(file)
    }

    ConfirmationDialog {
        id: removeAlert
        objectName: "kits.removeAlert"
        title: "Remove this kit from the library?"
        message: "The original stays on this device and the kit can be restored."
        actionText: "Remove kit"
        destructive: true
        actionObjectName: "kits.remove.confirm"
        cancelObjectName: "kits.remove.cancel"
        onConfirmed: {
            if (kitPage.removal !== "")
                kitLibrary.removeKit(kitPage.removal)
        }
        onClosed: kitPage.confirmRemoval = false
    }
    onConfirmRemovalChanged: {
        if (confirmRemoval)
            removeAlert.open()
    }
}
