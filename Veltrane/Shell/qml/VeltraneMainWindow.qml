import QtQuick
import QtQuick.Controls.Basic
import Veltrane.Style
import Veltrane.Shell

// The main window: the storage page until the saved music is loaded, and while it needs
// recovery; the shell afterwards. The theme, font and tint every screen inherits are set here,
// so a change of theme re-dresses the whole window at once.
ApplicationWindow {
    id: window
    required property ZaveShellModel shell

    title: "Veltrane"
    width: 1024
    height: 768
    minimumWidth: 820
    minimumHeight: 640
    color: ZaveStyle.pageFace
    font: ZaveStyle.body
    palette.highlight: ZaveStyle.actionTint

    Loader {
        id: content
        objectName: "zaveContent"
        anchors.fill: parent
        sourceComponent: window.shell.showsStoragePage ? storagePage : shellView
    }
    Component {
        id: storagePage
        StoragePage { shell: window.shell }
    }
    Component {
        id: shellView
        ZaveShell { shell: window.shell }
    }

    ZaveNativeAppearanceBinder {
        theme: ZaveAppearance.selectedTheme
    }
}
