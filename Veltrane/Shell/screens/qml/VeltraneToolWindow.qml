import QtQuick
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens

// A window of the tool-window group: one tool, sharing the app's session. A value that names
// no tool leaves the window empty.
T.ApplicationWindow {
    id: window
    required property ZaveShellModel shell
    required property string value

    title: "Veltrane Tool"
    width: 480
    height: 640
    color: ZaveStyle.pageFace
    font: ZaveStyle.body
    palette.highlight: ZaveStyle.actionTint

    // A tool that a screen of this window opens through the session shows here, on top of the
    // window's stack, and true is answered. The All Tools window holds every tool opened in it;
    // another tool window keeps to its own tool, so only that one stays here (no second copy on
    // the main window) and any other opens on the main window.
    function showTool(tool) {
        const sheet = content.item
        if (!sheet || (window.value !== "allTools" && sheet.currentTool !== tool))
            return false
        sheet.navigate(tool)
        return true
    }

    Loader {
        id: content
        objectName: "toolWindowContent"
        anchors.fill: parent
        active: window.shell.isTool(window.value)
        sourceComponent: ToolSheet {
            shell: window.shell
            tool: window.value
            closeWindow: function () { window.close() }
        }
    }

    // Escape closes the window as it closes the main window's sheet; help over the tool takes
    // it first.
    Shortcut {
        sequence: "Escape"
        enabled: !(ZaveHelpState.hasTopic && ZaveHelpState.window === window)
        onActivated: window.close()
    }

    // Help raised in this window shows here, over the tool.
    Loader {
        anchors.fill: parent
        readonly property bool due: ZaveHelpState.hasTopic && ZaveHelpState.window === window
        onDueChanged: make()
        Component.onCompleted: make()
        function make() {
            if (due && status === Loader.Null)
                source = "qrc:/qt/qml/Veltrane/Style/ZaveHelpOverlay.qml"
        }
    }

    ZaveNativeAppearanceBinder {
        theme: ZaveAppearance.selectedTheme
    }
}
