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

    implicitWidth: prepareButton.visible ? prepareButton.implicitWidth : shareButton.implicitWidth
    implicitHeight: prepareButton.implicitHeight

    ZaveOriginalShareModel {
        id: original
        session: share.session
        assetID: share.assetID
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
        onPicked: (file) => original.saveTo(file)
    }
}
