import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// Listening and reflection: what the current harmony sounds like to the student, in mood
// words, words of their own and a written reflection, all kept with the harmony.
ColumnLayout {
    id: section
    property QtObject session

    spacing: 10
    Layout.fillWidth: true

    ZaveReflectionModel {
        id: reflection
        session: section.session
    }

    Text {
        objectName: "harmony.reflection.title"
        text: reflection.title
        textFormat: Text.PlainText
        font: ZaveStyle.heading(23, "title2", true)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Layout.fillWidth: true
    }
    Text {
        objectName: "harmony.reflection.explanation"
        text: reflection.explanation
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline", -1, true)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        text: "What does this sound like to you?"
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    GridLayout {
        columns: 3
        rowSpacing: 5
        columnSpacing: 5
        Layout.fillWidth: true
        Repeater {
            model: reflection.words
            delegate: ZaveChordButtonStyle {
                required property var modelData
                objectName: "harmony.reflection.word." + modelData.word
                text: modelData.word
                active: modelData.chosen
                font: ZaveStyle.controlFont(Font.DemiBold, true)
                topPadding: 6
                bottomPadding: 6
                implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                Accessible.checkable: true
                Accessible.checked: active
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: reflection.toggleWord(modelData.word)
            }
        }
    }
    MechanicalButtonStyle {
        objectName: "harmony.reflection.more"
        visible: reflection.canShowMore
        text: "More words"
        compact: true
        onClicked: reflection.moreWords()
    }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        ZaveInputField {
            id: ownWord
            objectName: "harmony.reflection.ownWord"
            placeholderText: "Your own word…"
            Layout.fillWidth: true
            onAccepted: addButton.clicked()
        }
        MechanicalButtonStyle {
            id: addButton
            objectName: "harmony.reflection.add"
            text: "Add"
            compact: true
            onClicked: if (reflection.addWord(ownWord.text)) ownWord.text = ""
        }
    }
    Text {
        objectName: "harmony.reflection.followUp"
        visible: text !== ""
        text: reflection.followUp
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("subheadline", -1, true)
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    ZaveGrowingInputField {
        objectName: "harmony.reflection.note"
        placeholderText: "Your reflection"
        text: reflection.note
        Layout.fillWidth: true
        onTextChanged: if (activeFocus) reflection.setNote(text)
    }
    ZaveHelpButton {
        objectName: "harmony.reflection.help"
        title: "Listen deeper"
        detail: "There is no answer key here. Choose a word only if it helps you listen more closely. End a phrase on the note that feels like home, then avoid it and notice what changes. Vocalize a short phrase first, then find it on your instrument."
    }
}
