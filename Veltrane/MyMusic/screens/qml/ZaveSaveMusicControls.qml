import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.MyMusicScreens

// Keeps the current music as a named saved setup and saves the document at once. The
// embedding screen owns the name: it sets `name` and keeps what is typed through
// onNameChanged. `identifier` prefixes the ids of the field (".title"), the button (".save")
// and the result line (".result").
ColumnLayout {
    id: controls
    property QtObject session
    property string name
    property string identifier

    spacing: 8
    Layout.fillWidth: true

    SaveMusicModel {
        id: saver
        session: controls.session
        name: controls.name
    }

    Text {
        objectName: controls.identifier + ".hint"
        text: "Keeps drums, chords, strum, gate, tempo, sounds and mixer settings together. Recall just the chords or drums from My Music."
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: LibraryPalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveInputField {
        objectName: controls.identifier + ".title"
        placeholderText: "Music name"
        text: controls.name
        // The entry waiting for a retry keeps the name it was made with.
        enabled: !saver.saving && !saver.pending
        onTextEdited: controls.name = text
        Layout.fillWidth: true
    }
    MechanicalButtonStyle {
        objectName: controls.identifier + ".save"
        text: saver.buttonLabel
        compact: true
        enabled: saver.canSave
        onClicked: saver.save()
    }
    Text {
        objectName: controls.identifier + ".result"
        visible: saver.hasMessage
        text: saver.message
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.goldText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
