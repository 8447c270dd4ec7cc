import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.ShellScreens

// One tool, as the shell's sheet or as the content of a tool window: the transport rail
// (except on the tuner, and on the shell's sheet, which opens below the window's rail) above
// a stack of tool screens. A tool opened from inside goes on top of the stack, or through the
// session when it has a window of its own. Every screen's close button closes the whole sheet
// or window.
Item {
    id: toolSheet
    objectName: "toolSheet"
    required property ZaveShellModel shell
    required property string tool
    // The window's close action; none in the shell's sheet.
    property var closeWindow: null
    // Drawn as a sheet over the main window (a grabber and rounded top corners).
    property bool presented: false
    // The transport rail above the tool; off where the window's own rail stays in sight.
    property bool showsRail: true
    readonly property string currentTool: navigation.currentTool

    // Opens a tool from a screen of this sheet.
    function navigate(toolName) {
        navigation.navigate(toolName)
    }
    function dismiss() {
        if (closeWindow)
            closeWindow()
        else
            shell.dismissTool()
    }

    ToolSheetModel {
        id: navigation
        shell: toolSheet.shell
        tool: toolSheet.tool
        onPathChanged: toolSheet.syncStack()
    }

    // The stack view follows the model's path: one screen per tool, the root at the bottom.
    function syncStack() {
        const screens = navigation.screens
        while (stack.depth > screens.length)
            stack.pop(null, T.StackView.Immediate)
        while (stack.depth < screens.length)
            stack.push(screenComponent, { tool: screens[stack.depth], index: stack.depth }, T.StackView.Immediate)
    }

    Rectangle {
        anchors.fill: parent
        color: ZaveStyle.pageFace
        radius: toolSheet.presented ? 10 : 0
        // Square at the bottom edge.
        Rectangle {
            visible: toolSheet.presented
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }
    // Taps on the sheet stay on it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "dragIndicator"
            visible: toolSheet.presented
            implicitWidth: 36
            implicitHeight: 5
            radius: 2.5
            color: ZaveStyle.mutedText
            opacity: 0.6
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 5
            Layout.bottomMargin: 3
        }

        TransportRail {
            objectName: "sheetTransportRail"
            // The tuner has none; the mixer's own window shows the mixer alone.
            visible: toolSheet.showsRail && navigation.currentTool !== "tune"
                     && !(toolSheet.closeWindow && navigation.currentTool === "mixer")
            shell: toolSheet.shell
            currentTool: navigation.currentTool
            openTool: function (toolName) { navigation.navigate(toolName) }
            showsVerification: true
            verificationIdentifier: "audio.output"
            showsZaveTools: false
            Layout.fillWidth: true
        }

        ZaveStackView {
            id: stack
            objectName: "toolStack"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Component.onCompleted: toolSheet.syncStack()
        }
    }

    Component {
        id: screenComponent
        ToolScreen {
            sheet: toolSheet
            shell: toolSheet.shell
            previousTool: index > 0 ? navigation.screens[index - 1] : ""
            closeLabel: toolSheet.closeWindow ? "Close" : "Done"
            onCloseClicked: toolSheet.dismiss()
            onBackClicked: navigation.back()
        }
    }
}
