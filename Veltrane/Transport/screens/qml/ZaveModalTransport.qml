import QtQuick
import Veltrane.Style
import Veltrane.TransportScreens

// The transport rail above a sheet that is not a tool sheet, where the window shows none: the
// same keys without Tune and All Tools. A key that asks for a tool closes the sheet first, so it is gone before the tool
// opens; Play and Stop leave it open.
Rectangle {
    id: modal
    property QtObject session
    // How the host moves to another tool, if it says.
    property var navigateTool: null
    // Closes the sheet that holds this transport.
    property var close: function () {}

    // The rail belongs to the window, once: under a window that shows one, the sheet carries
    // none of its own.
    property bool windowHasRail: false
    readonly property var hostWindow: Window.window
    onHostWindowChanged: windowHasRail = hostWindow !== null
                         && ZaveStyle.shownItems(Window.contentItem, "transport.railColumn", modal).length > 0
    visible: !windowHasRail
    implicitHeight: windowHasRail ? 0 : rail.implicitHeight
    color: ConsoleColours.sheetBackground

    TransportRail {
        id: rail
        objectName: "modalRail"
        visible: !modal.windowHasRail
        width: parent.width
        session: modal.session
        showsZaveTools: false
        openTool: function (toolName) {
            modal.close()
            if (modal.navigateTool)
                modal.navigateTool(toolName)
            else
                rail.routeThroughSession(toolName)
        }
    }
}
