import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.LessonsScreens

// The share sheet for a lesson: its text first, then the lesson file to save where the user
// chooses or the link to copy. The presenting screen sets `items` (new for every request) and
// closes the sheet on `dismissed`; the sheet reports nothing back.
Item {
    id: sheet
    property var items
    signal dismissed()

    objectName: "lessonShare"

    ZaveLessonActivityModel {
        id: activity
        items: sheet.items
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        id: card
        width: Math.min(560, sheet.width - 40)
        // As tall as its content up to the window; then the text gives up what is missing.
        height: Math.min(sheet.height - 40, column.implicitHeight + 32)
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.pageFace
        border.width: 1
        border.color: ZaveStyle.rule
        clip: true

        ColumnLayout {
            id: column
            anchors { fill: parent; margins: 16 }
            spacing: 12
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Text {
                    objectName: "lessonShare.title"
                    text: "Share lesson"
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline")
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ZaveSecondaryButton {
                    objectName: "lessonShare.done"
                    text: "Done"
                    onClicked: sheet.dismissed()
                }
            }
            ZaveOverflowScroller {
                id: textScroller
                objectName: "scroller"
                contentHeight: shareText.implicitHeight
                implicitHeight: shareText.implicitHeight
                // The whole text when the window has room, else all the room left, and never
                // less than a few lines.
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: Math.min(shareText.implicitHeight, 3 * ZaveStyleResolver.lineHeight(ZaveStyle.body))
                TextEdit {
                    id: shareText
                    objectName: "lessonShare.text"
                    width: textScroller.width
                    text: activity.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    selectionColor: ZaveStyle.actionTint
                    wrapMode: TextEdit.Wrap
                    Accessible.name: text
                }
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                ZaveSymbol {
                    name: activity.isFile ? "doc" : "link"
                    size: 17
                    color: ZaveStyle.mutedText
                }
                Text {
                    objectName: "lessonShare.location"
                    text: activity.isFile ? activity.fileName : activity.location
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption")
                    color: ZaveStyle.mutedText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            ZaveControlGroup {
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    objectName: "lessonShare.save"
                    visible: activity.isFile
                    text: "Save lesson file\u2026"
                    compact: true
                    onClicked: picker.open()
                }
                MechanicalButtonStyle {
                    objectName: "lessonShare.copyLink"
                    visible: !activity.isFile
                    text: "Copy link"
                    compact: true
                    onClicked: activity.copyLink()
                }
                MechanicalButtonStyle {
                    objectName: "lessonShare.copyText"
                    text: "Copy text"
                    compact: true
                    onClicked: activity.copyText()
                }
            }
            Text {
                objectName: "lessonShare.message"
                visible: activity.message !== ""
                text: activity.message
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    ZaveFileChooser {
        id: picker
        objectName: "lessonShare.picker"
        title: "Save lesson file"
        saving: true
        nameFilters: ["Veltrane lesson (*.vtlesson)"]
        defaultSuffix: "vtlesson"
        suggestedName: activity.fileName
        onPicked: file => activity.saveTo(file)
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.dismissed()
    }
}
