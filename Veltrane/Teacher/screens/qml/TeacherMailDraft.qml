import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TeacherScreens

// The mail composer of a lesson e-mail: the message as it will be handed over (sender,
// recipient, subject, attached diagrams and files), opened in the desktop's mail app or saved
// as an e-mail file. Nothing is sent from here; either action, or Cancel, closes the sheet.
TeacherSheet {
    id: sheet
    property QtObject detail

    sheetName: "teacher.mail"
    title: detail ? detail.mailSubject : ""
    leadingText: "Cancel"
    leadingName: "teacher.mail.cancel"
    onLeading: dismiss()
    onDismissed: if (detail) detail.closeMail()

    TeacherGroup {
        TeacherNote {
            objectName: "teacher.mail.from"
            visible: sheet.detail && sheet.detail.mailFrom !== ""
            text: "From: " + (sheet.detail ? sheet.detail.mailFrom : "")
        }
        TeacherNote {
            objectName: "teacher.mail.to"
            text: "To: " + (sheet.detail ? sheet.detail.mailTo : "")
        }
        TeacherNote {
            objectName: "teacher.mail.subject"
            text: "Subject: " + (sheet.detail ? sheet.detail.mailSubject : "")
        }
        Repeater {
            model: sheet.detail ? sheet.detail.mailAttachments : []
            delegate: RowLayout {
                required property int index
                required property string modelData
                objectName: "teacher.mail.attachment." + index
                spacing: 6
                ZaveSymbol { name: "paperclip"; size: 15; color: ZaveStyle.mutedText }
                TeacherNote { text: modelData; style: "subheadline" }
            }
        }
    }
    ZaveAdaptiveButton {
        limitsText: false
        objectName: "teacher.mail.open"
        prominent: true
        text: "Open in Mail"
        symbol: "square.and.arrow.up"
        onClicked: if (sheet.detail.openInMailApp()) sheet.dismiss()
    }
    ZaveSecondaryButton {
        limitsText: false
        objectName: "teacher.mail.save"
        text: "Save as Email File…"
        onClicked: saveDialog.open()
    }
    TeacherNote {
        objectName: "teacher.mail.error"
        visible: sheet.detail && sheet.detail.mailError !== ""
        text: sheet.detail ? sheet.detail.mailError : ""
        warning: true
    }
    ZaveFileChooser {
        id: saveDialog
        objectName: "teacher.mail.savePicker"
        title: "Save Email"
        saving: true
        suggestedName: sheet.detail ? sheet.detail.mailFileName : ""
        folder: sheet.detail ? sheet.detail.mailFolder : ""
        nameFilters: ["Email message (*.eml)"]
        defaultSuffix: "eml"
        onPicked: file => { if (sheet.detail.saveMessage(file)) sheet.dismiss() }
    }
}
