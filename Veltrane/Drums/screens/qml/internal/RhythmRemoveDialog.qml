import QtQuick
import Veltrane.Style

// The rhythm screen's question before the final measure is removed, loaded each time it is asked.
Item {
    id: root
    // The rhythm screen.
    property Item view

    ConfirmationDialog {
        objectName: "rhythm.removeDialog"
        title: "Remove the final measure?"
        message: "The final bar will be removed, regardless of which bar is selected. A backup of the complete setup will remain in My Music."
        actionText: "Keep backup and remove"
        destructive: true
        actionObjectName: "rhythm.remove.confirm"
        cancelObjectName: "rhythm.remove.cancel"
        onConfirmed: root.view.rhythm.removeLastMeasure()
        onClosed: root.view.confirmRemove = false
        Component.onCompleted: open()
    }
}
