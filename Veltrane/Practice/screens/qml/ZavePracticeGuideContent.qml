import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// One set of practice instructions: the tag, the body when `includeBody`, the numbered steps
// and the question to listen for. `guide` is {tag, body, steps, question}.
ColumnLayout {
    id: guideContent
    property var guide: ({})
    property bool includeBody: true

    spacing: 14
    Layout.fillWidth: true

    EquipmentLabel {
        objectName: "practice.guide.tag"
        text: guideContent.guide.tag || ""
        Layout.fillWidth: true
    }
    Text {
        objectName: "practice.guide.body"
        visible: guideContent.includeBody
        text: guideContent.guide.body || ""
        textFormat: Text.PlainText
        font: ZaveStyle.body
        color: ZaveStyle.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Repeater {
        model: guideContent.guide.steps || []
        delegate: RowLayout {
            id: stepRow
            required property int index
            required property string modelData
            objectName: "practice.guide.step." + index
            spacing: 10
            Layout.fillWidth: true
            Text {
                objectName: "number"
                text: String(stepRow.index + 1)
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.goldText
                Layout.minimumWidth: 24
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "text"
                text: stepRow.modelData
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
        }
    }
    EquipmentLabel {
        text: "Listen for"
        Layout.fillWidth: true
    }
    Text {
        objectName: "practice.guide.question"
        text: guideContent.guide.question || ""
        textFormat: Text.PlainText
        font: ZaveStyle.body
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
