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

    Loader {
        objectName: "toolWindowContent"
        anchors.fill: parent
        active: window.shell.isTool(window.value)
        sourceComponent: ToolSheet {
            shell: window.shell
            tool: window.value
            closeWindow: function () { window.close() }
        }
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
