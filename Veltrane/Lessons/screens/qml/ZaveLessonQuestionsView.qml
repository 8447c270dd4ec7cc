import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.LessonsScreens

// Questions for the next lesson: the field and "Add question", the open questions, the
// discussed ones in their group and, unscoped, the removed ones to restore. With a
// `practiceRunID` it shows that practice session's questions only and stamps new ones with
// it, `ideaID` and `sourceTitle`. The host puts its own heading above it.
ColumnLayout {
    id: panel
    property QtObject session
    property string practiceRunID: ""
    property string ideaID: ""
    property string sourceTitle: ""
    // The question being typed and whether "Discussed" is open; they live with the panel.
    property string words: ""
    property bool showsDiscussed: false
    readonly property color muted: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)
    readonly property color accent: ZaveStyle.palette("#638F82", 0x789585, 0x64887C)
    readonly property bool editing: {
        if (newField.activeFocus || closeKey.activeFocus)
            return true
        for (const list of [openCards, discussedCards]) {
            for (let i = 0; i < list.count; ++i) {
                const card = list.itemAt(i)
                if (card && card.fieldFocused)
                    return true
            }
        }
        return false
    }

    objectName: "questions"
    spacing: 10
    Layout.fillWidth: true

    ZaveLessonQuestionsModel {
        id: questions
        session: panel.session
        practiceRunID: panel.practiceRunID
        ideaID: panel.ideaID
        sourceTitle: panel.sourceTitle
    }

    function closeKeyboard() {
        panel.forceActiveFocus()
        Qt.inputMethod.hide()
    }
    function addQuestion() {
        questions.add(panel.words)
        panel.closeKeyboard()
        panel.words = ""
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: panel.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    component QuestionCard: ZaveLibraryCard {
        id: card
        required property var question
        readonly property bool fieldFocused: textField.activeFocus || answerField.activeFocus
        objectName: "questions.card." + (question.questionID || "")
        accent: panel.accent

        EquipmentLabel {
            objectName: "questions.source." + (card.question.questionID || "")
            visible: (card.question.sourceTitle || "") !== ""
            text: card.question.sourceTitle || ""
            Layout.fillWidth: true
        }
        Text {
            text: card.question.date || ""
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: panel.muted
            Layout.fillWidth: true
        }
        QuestionField {
            id: textField
            objectName: "questions.text." + (card.question.questionID || "")
            inputLook: false
            placeholderText: "Question"
            Accessible.name: "Lesson question"
            font: ZaveStyle.textStyleFont("headline")
            value: card.question.text || ""
            minimumLines: 1
            maximumLines: 8
            Layout.fillWidth: true
            onEdited: text => {
                questions.setText(card.question.questionID, text)
                // A refused or shortened edit shows the stored text again.
                if (questions.textOf(card.question.questionID) !== text)
                    showValue()
            }
        }
        QuestionField {
            id: answerField
            objectName: "questions.answer." + (card.question.questionID || "")
            placeholderText: "Notes from the lesson"
            Accessible.name: "Answer or lesson notes"
            value: card.question.answer || ""
            minimumLines: 1
            maximumLines: 6
            Layout.fillWidth: true
            onEdited: text => {
                questions.setAnswer(card.question.questionID, text)
                if (questions.answerOf(card.question.questionID) !== text)
                    showValue()
            }
        }
        ZaveControlGroup {
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: "questions.discussed." + (card.question.questionID || "")
                text: card.question.discussed ? "Ask again" : "Mark discussed"
                compact: true
                active: card.question.discussed === true
                Accessible.description: card.question.text || ""
                onClicked: questions.toggleDiscussed(card.question.questionID)
            }
            MechanicalButtonStyle {
                objectName: "questions.openExercise." + (card.question.questionID || "")
                visible: card.question.canOpenExercise === true
                text: "Open exercise"
                compact: true
                Accessible.description: card.question.sourceTitle || ""
                onClicked: questions.openExercise(card.question.questionID)
            }
            T.AbstractButton {
                id: removeButton
                objectName: "questions.remove." + (card.question.questionID || "")
                text: "Remove"
                implicitWidth: removeLabel.implicitWidth + 16
                implicitHeight: Math.max(44, removeLabel.implicitHeight)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: card.question.text || ""
                onClicked: questions.remove(card.question.questionID)
                ZaveFocusRing { cornerRadius: 6 }
                background: Item {}
                contentItem: Text {
                    id: removeLabel
                    text: removeButton.text
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.ink
                    opacity: removeButton.pressed ? 0.6 : 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    QuestionField {
        id: newField
        objectName: "questions.new"
        placeholderText: "What would you like to ask?"
        Accessible.name: "What would you like to ask?"
        Accessible.description: "Type your question, then add it."
        value: panel.words
        minimumLines: 2
        maximumLines: 6
        Layout.fillWidth: true
        // A long paste keeps its beginning.
        onEdited: text => {
            panel.words = questions.limited(text)
            showValue()
        }
    }
    Caption { text: "Type your question, then add it." }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        MechanicalButtonStyle {
            objectName: "questions.add"
            text: "Add question"
            compact: true
            enabled: questions.canAddAny && questions.canAdd(panel.words)
            onClicked: panel.addQuestion()
        }
        Item { Layout.fillWidth: true }
        MechanicalButtonStyle {
            id: closeKey
            objectName: "questions.keyboardDone"
            visible: panel.editing
            text: "Done typing"
            compact: true
            // A click leaves the focus where it is, so the key stays until it is released.
            focusPolicy: Qt.TabFocus
            onClicked: panel.closeKeyboard()
        }
    }

    Caption {
        objectName: "questions.empty"
        visible: !questions.hasShownQuestions
        text: "Bring your curiosity to the next lesson."
    }

    // By count: a card stays while its fields are typed in.
    Repeater {
        id: openCards
        model: questions.openQuestions.length
        delegate: QuestionCard {
            required property int index
            question: questions.openQuestions[index] || ({})
        }
    }

    ZaveDisclosureStyle {
        objectName: "questions.discussed"
        visible: questions.discussedQuestions.length > 0
        expanded: panel.showsDiscussed
        onExpandedChanged: panel.showsDiscussed = expanded
        accessibleTitle: "Discussed"
        label: Text {
            text: "Discussed"
            textFormat: Text.PlainText
            font: ZaveStyle.controlFont(Font.DemiBold, true)
            color: panel.accent
        }
        Repeater {
            id: discussedCards
            model: questions.discussedQuestions.length
            delegate: QuestionCard {
                required property int index
                question: questions.discussedQuestions[index] || ({})
            }
        }
    }

    ZaveDisclosurePanel {
        objectName: "questions.removed"
        visible: !questions.scoped && questions.removedQuestions.length > 0
        title: "Removed questions"
        icon: "archivebox"
        accent: panel.accent
        Repeater {
            model: questions.removedQuestions
            delegate: ZaveLibraryCard {
                id: removedCard
                required property var modelData
                objectName: "questions.removedCard." + modelData.questionID
                accent: panel.accent
                Text {
                    text: removedCard.modelData.text
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("subheadline")
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                MechanicalButtonStyle {
                    objectName: "questions.restore." + removedCard.modelData.questionID
                    text: "Restore question"
                    compact: true
                    Accessible.description: removedCard.modelData.text
                    onClicked: questions.restore(removedCard.modelData.questionID)
                }
            }
        }
    }
}
