import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TransportScreens

// The mute or solo key of a mixer strip: a console keycap in the console themes, an amber or
// dark rounded face in the original look.
T.AbstractButton {
    id: key
    required property string title
    required property string name
    required property string field
    required property bool active
    required property string displayName

    Layout.fillWidth: true
    // Side by side, M and S share the width equally.
    Layout.preferredWidth: 1
    Layout.minimumHeight: 44
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: displayName + " " + name + ", " + (active ? "on" : "off")
    // Screen readers hear a switch that is on as selected.
    Accessible.checkable: true
    Accessible.checked: active
    ZaveFocusRing { cornerRadius: 4 }

    background: Item {
        ZaveConsoleKeyFace {
            anchors.fill: parent
            visible: ZaveStyle.isConsole
            active: key.active
            accent: ConsoleColours.amberAccent
        }
        Rectangle {
            objectName: "originalFace"
            anchors.fill: parent
            visible: !ZaveStyle.isConsole
            radius: 4
            color: key.active ? ConsoleColours.amberAccent : ConsoleColours.keyOffFace
        }
    }
    contentItem: Text {
        objectName: "title"
        text: key.title
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: ZaveStyle.compact(11, "caption2", Font.Bold)
        color: ZaveStyle.isConsole ? (ZaveStyle.darkKeys ? ConsoleColours.ivory : ConsoleColours.consoleInk)
                                   : (key.active ? ConsoleColours.consoleInk : ConsoleColours.ivory)
    }
}
