import QtQuick
import Veltrane.ShellScreens

// The alert a failed change raises: "Change unavailable" with the session's message and "OK",
// which clears the message. Escape dismisses it too.
ShellAlert {
    id: alert
    required property ZaveShellModel shell
    objectName: "alert"
    boxName: "alert.changeUnavailable"
    visible: shell.hasErrorMessage
    title: "Change unavailable"
    message: shell.errorMessage
    actions: [{name: "ok", text: "OK"}]
    onTriggered: shell.clearErrorMessage()
}
