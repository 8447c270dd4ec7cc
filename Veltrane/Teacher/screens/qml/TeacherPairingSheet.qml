import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.Teacher

// The connection with the teacher's own computer: what is paired (the address and the
// certificate it is pinned to), the pairing-file import, and how the roster and history syncs
// went. A connection link opened with the app is confirmed by the app's own dialog.
TeacherSheet {
    id: sheet
    property QtObject store

    sheetName: "teacher.pairing"
    title: pairing.title
    leadingText: "Done"
    leadingName: "teacher.pairing.done"
    onLeading: shown = false
    onDismissed: shown = false
    onAboutToShow: pairing.refreshPairing()

    TeacherPairingModel {
        id: pairing
        store: sheet.store
    }

    ZaveSection {
        objectName: "teacher.pairing.connection"
        TeacherNote {
            objectName: "teacher.pairing.endpoint"
            visible: pairing.endpoint !== ""
            text: pairing.endpoint
        }
        TeacherNote {
            objectName: "teacher.pairing.fingerprint"
            visible: pairing.fingerprint !== ""
            text: "Certificate " + pairing.fingerprint
            style: "caption"
            muted: true
        }
        TeacherRowButton {
            objectName: "teacher.pair"
            text: "Import computer pairing file"
            symbol: "desktopcomputer"
            onClicked: chooser.open()
        }
        // The platform's file chooser for one JSON file, made the first time it is asked for.
        Item {
            id: chooser
            visible: false
            property var dialog: null
            function open() {
                if (!dialog)
                    dialog = chooserComponent.createObject(chooser)
                dialog.open()
            }
            Component {
                id: chooserComponent
                FileDialog {
                    objectName: "teacher.pair.dialog"
                    title: "Import computer pairing file"
                    nameFilters: ["Pairing file (*.json)"]
                    fileMode: FileDialog.OpenFile
                    onAccepted: pairing.importFile(selectedFile)
                }
            }
        }
        TeacherNote {
            text: "Lessons are transcribed on this device. Once the complete transcript is saved, the app deletes its recording and sends only text and selected materials to your paired computer. Incomplete transcription keeps the recording for retry."
            style: "footnote"
        }
    }
    ZaveSection {
        visible: pairing.message !== ""
        TeacherNote {
            objectName: "teacher.pairing.message"
            text: pairing.message
        }
    }
    ZaveSection {
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            TeacherNote {
                objectName: "teacher.pairing.rosterStatus"
                text: pairing.studentSyncMessage
                style: "caption"
            }
            TeacherIconButton {
                objectName: "teacher.syncRoster"
                symbol: "arrow.triangle.2.circlepath"
                enabled: !pairing.syncingStudents
                Accessible.name: "Refresh students and schedule"
                onClicked: pairing.refreshStudents()
            }
        }
        TeacherNote {
            objectName: "teacher.pairing.historyStatus"
            text: pairing.historySyncMessage
            style: "caption"
            muted: true
        }
    }
}
