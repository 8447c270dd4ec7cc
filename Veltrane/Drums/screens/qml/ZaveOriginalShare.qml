import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// Sends a kept original untouched: the first press resolves the stored file through the
// session, and only then does the control offer to share it (here: write a copy where the
// user chooses).
Item {
    id: share
    property QtObject session
    property string assetID
    // The item's title, which the copy is named after; empty names it after the imported file.
    property string title

    implicitWidth: prepareButton.visible ? prepareButton.implicitWidth : shareButton.implicitWidth
    implicitHeight: prepareButton.implicitHeight

    ZaveOriginalShareModel {
        id: original
        session: share.session
        assetID: share.assetID
        title: share.title
    }

    MechanicalButtonStyle {
        id: prepareButton
        objectName: "original.prepare." + share.assetID
        visible: original.url === ""
        text: "Prepare original for sharing"
        compact: true
        onClicked: original.prepare()
    }
    MechanicalButtonStyle {
        id: shareButton
        objectName: "original.share." + share.assetID
        visible: original.url !== ""
        text: "Share original"
        compact: true
        onClicked: picker.open()
    }

    ZaveFileChooser {
        id: picker
        objectName: "original.picker." + share.assetID
        title: "Share original"
        saving: true
        suggestedName: original.fileName
        onPicked: (file) => original.saveTo(file)
    }
}
