import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens
import Veltrane.ShellScreens

// What the main window shows until the saved music is loaded, and while it needs recovery:
// the saved music's state, with the ways to act on it.
ZavePage {
    id: page
    objectName: "storagePage"
    required property ZaveShellModel shell

    ZaveHeading {
        objectName: "storageHeading"
        eyebrow: "Veltrane"
        title: "My Music"
        Layout.fillWidth: true
    }
    ZaveStorageStatus {
        session: page.shell.session
    }
}
