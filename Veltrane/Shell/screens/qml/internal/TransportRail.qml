import QtQuick
import Veltrane.Style
import Veltrane.ShellScreens
import Veltrane.TransportScreens as Transport

// The transport rail where the shell and its tool sheets host it.
Item {
    id: host
    required property ZaveShellModel shell
    // The tool whose page the rail stands on; "" on the shell.
    property string currentTool: ""
    // When given, the tool keys hand their tool to it instead of opening it themselves.
    property var openTool: null
    property bool showsVerification: false
    property string verificationIdentifier
    property bool showsZaveTools: false
    property bool togglesStudentPanel: showsZaveTools

    implicitHeight: rail.implicitHeight

    Transport.TransportRail {
        id: rail
        width: host.width
        session: host.shell.session
        currentTool: host.currentTool
        openTool: host.openTool
        showsZaveTools: host.showsZaveTools
        togglesStudentPanel: host.togglesStudentPanel
    }
}
