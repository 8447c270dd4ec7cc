import QtQuick
import Veltrane.Style

// The rhythm screen's question before a new pattern, loaded each time it is asked.
Item {
    id: root
    // The rhythm screen.
    property Item view

    ConfirmationDialog {
        objectName: "rhythm.newPatternDialog"
        title: "Start a new drum pattern?"
        message: "Your current music setup will be saved in My Music. Start with one empty measure, using the current tempo and time signature."
        actionText: "Save current and start empty"
        actionObjectName: "rhythm.newPattern.confirm"
        cancelObjectName: "rhythm.newPattern.cancel"
        onConfirmed: root.view.rhythm.startNewPattern()
        onClosed: root.view.confirmNewPattern = false
        Component.onCompleted: open()
    }
}
