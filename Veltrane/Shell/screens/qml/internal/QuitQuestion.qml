import QtQuick
import Veltrane.ShellScreens

// Quitting found the latest changes unsaved: retry the save, quit without it, or stay.
ShellAlert {
    required property ZaveMenuCommands menu
    objectName: "quitQuestion"
    visible: menu.asksBeforeQuit
    title: "Your latest changes are not saved"
    message: menu.quitReason
    actions: [{name: "retry", text: "Retry save"}, {name: "quitWithoutSaving", text: "Quit without saving"},
              {name: "cancel", text: "Cancel"}]
    onTriggered: name => menu.answerQuit(name)
}
