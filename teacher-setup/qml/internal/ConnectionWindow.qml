import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Veltrane.Style
import Veltrane.TeacherSetup

// The connection-code window: made once, kept between showings. Done closes it and says so;
// its close button only clears the picture.
Window {
    id: codeWindow
    property Companion companion

    title: "Connect a device"
    width: 480
    // Taller for large text, so the code shows without scrolling where the screen allows.
    height: Math.max(450, Math.min(content.implicitHeight + 32, Screen.desktopAvailableHeight - 80))
    minimumWidth: 480
    minimumHeight: 450
    visible: false
    // Its own top-level window: closing the main window leaves the app running while it is open.
    transientParent: null
    color: ZaveStyle.pageFace

    onClosing: if (companion) companion.connectionWindowClosed()

    Connections {
        target: codeWindow.companion
        function onConnectionShownChanged() {
            if (codeWindow.companion.connectionShown) {
                codeWindow.x = Screen.virtualX + (Screen.width - codeWindow.width) / 2
                codeWindow.y = Screen.virtualY + (Screen.height - codeWindow.height) / 2
                codeWindow.show()
                codeWindow.raise()
                codeWindow.requestActivate()
            } else if (codeWindow.visible) {
                codeWindow.close()
            }
        }
    }

    ZaveConsolePanelFace {
        anchors.fill: parent
    }
    ZaveOverflowScroller {
        id: scroller
        objectName: "connectionScroller"
        anchors.fill: parent
        anchors.topMargin: 24
        contentHeight: content.implicitHeight + 8

        ColumnLayout {
            id: content
            width: scroller.width - (scroller.interactive ? 16 : 0)
            spacing: 16

            Text {
                objectName: "connectionHint"
                text: "Save the connection file, import it in Veltrane on your other computer and confirm. Keep Tailscale connected. Share this private connection code only with your own devices."
                textFormat: Text.PlainText
                // Growing only so far, so the code stays in the window at the largest sizes.
                font: ZaveStyle.bodyFont(-1, true)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: Math.min(420, scroller.width - 24)
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: text
            }
            Rectangle {
                // A light ground, so the code reads in every theme.
                color: "white"
                radius: 8
                Layout.preferredWidth: 220
                Layout.preferredHeight: 220
                Layout.alignment: Qt.AlignHCenter
                CodeImage {
                    objectName: "connectionCode"
                    anchors.fill: parent
                    companion: codeWindow.companion
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Connection code"
                }
            }
            ZaveSecondaryButton {
                objectName: "shareConnection"
                text: "Share connection file…"
                Layout.alignment: Qt.AlignHCenter
                onClicked: codeWindow.companion.share()
            }
            ZavePrimaryButton {
                objectName: "connectionDone"
                text: "Done"
                Layout.alignment: Qt.AlignHCenter
                onClicked: codeWindow.companion.hide()
            }
        }
    }
}
