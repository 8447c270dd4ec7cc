import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The rhythm screen's groove-and-meter sheet, loaded by the screen when first opened.
Item {
    id: root
    // The rhythm screen.
    property Item view

    RhythmSheet {
        sheetName: "rhythm.grooveSheet"
        session: root.view.session
        title: "Groove & meter"
        shown: root.view.showsGrooveSettings
        onDone: root.view.showsGrooveSettings = false
        RhythmGrooveSettings {
            rhythm: root.view.rhythm
            view: root.view
            Layout.fillWidth: true
        }
        ZaveHelpButton {
            objectName: "rhythm.grooveSheetHelp"
            title: "Rhythm"
            detail: root.view.helpText
        }
    }
}
