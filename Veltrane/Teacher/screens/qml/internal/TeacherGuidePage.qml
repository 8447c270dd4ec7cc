import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A read-only guide: its small title, then one section per step, the step's title as the
// header and its text as the only row.
ZavePage {
    id: guide
    property string pageTitle
    // [{title, text}], in order.
    property var steps: []
    property string guideName

    objectName: guide.guideName
    Text {
        objectName: guide.guideName + ".title"
        text: guide.pageTitle
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
        color: ZaveStyle.ink
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Repeater {
        model: guide.steps
        delegate: ZaveSection {
            required property int index
            required property var modelData
            objectName: guide.guideName + ".section." + index
            title: modelData.title
            Text {
                objectName: "text"
                text: modelData.text
                textFormat: Text.PlainText
                font: ZaveStyle.body
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
