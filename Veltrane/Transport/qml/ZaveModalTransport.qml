import QtQuick
import Veltrane.Style
import Veltrane.Transport

// The transport rail above a sheet that is not a tool sheet: the same keys without Tune and
// All Tools. A key that asks for a tool closes the sheet first, so it is gone before the tool
// opens; Play and Stop leave it open.
Rectangle {
    id: modal
    property QtObject session
    // How the host moves to another tool, if it says.
    property var navigateTool: null
    // Closes the sheet that holds this transport.
    property var close: function () {}

    implicitHeight: rail.implicitHeight
    color: ConsoleColours.sheetBackground

    TransportRail {
        id: rail
        objectName: "modalRail"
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
