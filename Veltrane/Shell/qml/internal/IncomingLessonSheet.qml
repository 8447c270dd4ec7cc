import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Veltrane.Style
import Veltrane.Shell

// A received lesson, shown over whatever is on screen until it is closed.
Item {
    id: sheet
    required property ZaveIncomingLinks incoming
    visible: incoming.hasIncomingLesson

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
        objectName: "lessonPreview"
        width: Math.min(560, sheet.width - 40)
        height: Math.min(sheet.height - 40, column.implicitHeight + 40)
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule

        ScrollView {
            anchors.fill: parent
            anchors.margins: 20
            contentWidth: availableWidth
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    ZaveHeading {
                        objectName: "lessonPreview.title"
                        title: sheet.incoming.lessonTitle
                        Layout.fillWidth: true
                    }
                    ZaveSecondaryButton {
                        objectName: "lessonPreview.close"
                        text: "Done"
                        onClicked: sheet.incoming.dismissIncomingLesson()
                    }
                }
                Text {
                    objectName: "lessonPreview.recap"
                    visible: text !== ""
                    text: sheet.incoming.lessonRecap
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Repeater {
                    model: sheet.incoming.lessonTasks
                    delegate: Text {
                        required property string modelData
                        text: "• " + modelData
                        textFormat: Text.PlainText
                        font: ZaveStyle.body
                        color: ZaveStyle.ink
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                Text {
                    objectName: "lessonPreview.notes"
                    visible: text !== ""
                    text: sheet.incoming.lessonNotes
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("footnote")
                    color: ZaveStyle.mutedText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.incoming.dismissIncomingLesson()
    }
}
