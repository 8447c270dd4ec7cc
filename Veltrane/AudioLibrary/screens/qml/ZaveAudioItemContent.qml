import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// One audio item's page inside its library card: title and note, the stored date and audio
// facts, the slice editor, re-inspection and the share control of the kept original.
ColumnLayout {
    id: page
    property QtObject session
    property string itemID
    // The share control of the kept original, given by the host (it belongs to the kit pages);
    // loaded with `assetID` set.
    property Component originalShare
    property Component storageStatus
    readonly property ZaveAudioItemModel model: itemModel

    spacing: 10
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8

    ZaveAudioItemModel {
        id: itemModel
        session: page.session
        itemID: page.itemID
    }

    ZaveInputField {
        objectName: "audio.item.title." + page.itemID
        placeholderText: "Title"
        text: itemModel.title
        Accessible.name: "Audio title"
        onTextEdited: itemModel.setTitle(text)
        Layout.fillWidth: true
    }
    ZaveGrowingInputField {
        objectName: "audio.item.note." + page.itemID
        placeholderText: "Note"
        text: itemModel.note
        Accessible.name: "Note"
        onTextChanged: if (activeFocus && text !== itemModel.note) itemModel.setNote(text)
        Layout.fillWidth: true
    }
    Text {
        objectName: "audio.item.date." + page.itemID
        visible: itemModel.importedAt !== ""
        text: itemModel.importedAt
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        objectName: "audio.item.facts." + page.itemID
        visible: itemModel.hasInfo
        text: itemModel.factsLine
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Loader {
        active: itemModel.hasInfo
        visible: active
        Layout.fillWidth: true
        sourceComponent: ZaveAudioSliceEditor {
            session: page.session
            itemID: page.itemID
            storageStatus: page.storageStatus
        }
    }
    MechanicalButtonStyle {
        objectName: "audio.item.practice." + page.itemID
        visible: itemModel.hasInfo
        text: "Open for practice"
        compact: true
        onClicked: itemModel.openForPractice()
    }
    Text {
        objectName: "audio.item.error." + page.itemID
        visible: itemModel.inspectionError !== ""
        text: itemModel.inspectionError
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.goldText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: "audio.item.inspect." + page.itemID
        text: itemModel.hasInfo ? "Inspect / rebuild waveform" : "Inspect audio"
        compact: true
        enabled: !itemModel.isImporting
        onClicked: itemModel.inspect()
    }
    Loader {
        active: page.originalShare !== null && itemModel.assetID !== ""
        visible: active
        sourceComponent: page.originalShare
        onLoaded: {
            item.assetID = Qt.binding(function () { return itemModel.assetID })
            item.title = Qt.binding(function () { return itemModel.title })
        }
    }
}
