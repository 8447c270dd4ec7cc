import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.MyMusicScreens

// The My strums section: a card per saved strum (pressing one makes it the current strum and
// opens the strum tool) and "Open Strum".
ColumnLayout {
    id: cards
    property MyMusicModel library

    spacing: 10
    Layout.fillWidth: true

    Repeater {
        model: cards.library ? cards.library.strums : null
        delegate: ZaveLibraryCard {
            id: card
            readonly property string strumID: model.strumID
            accent: LibraryPalette.amber
            T.AbstractButton {
                ZaveFocusRing { cornerRadius: 6 }
                objectName: "strum." + card.strumID
                Layout.fillWidth: true
                implicitHeight: strumLabel.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: model.title
                background: Item {}
                contentItem: ZaveLibraryLabel {
                    id: strumLabel
                    title: model.title
                    icon: "guitars"
                    accent: LibraryPalette.amber
                }
                onClicked: {
                    cards.library.useStrum(card.strumID)
                    cards.library.openTool("strum")
                }
            }
        }
    }
    MechanicalButtonStyle {
        objectName: "strum.open"
        text: "Open Strum"
        onClicked: cards.library.openTool("strum")
    }
}
