import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The rhythm screen's help, loaded by the screen when first opened.
Item {
    id: root
    // The rhythm screen.
    property Item view

    RhythmSheet {
        sheetName: "rhythm.helpSheet"
        session: root.view.session
        title: "Rhythm"
        shown: root.view.showsRhythmHelp
        onDone: root.view.showsRhythmHelp = false
        Text {
            objectName: "rhythm.helpText"
            text: root.view.helpText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ZaveStyle.body
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
    }
}
