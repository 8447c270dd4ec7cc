import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A one-line notice with a wrench symbol and a help button that explains it, over a hairline.
Item {
    id: notice
    property string title
    property string detail

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 12
    Layout.fillWidth: true

    RowLayout {
        id: row
        x: 0
        y: 6
        width: notice.width
        spacing: 12
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            ZaveSymbol {
                name: "wrench.and.screwdriver"
                size: 15
                color: ZaveStyle.ink
            }
            Text {
                objectName: "title"
                text: notice.title
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        ZaveHelpButton {
            objectName: "help"
            title: notice.title
            detail: notice.detail
        }
    }
    Rectangle {
        objectName: "hairline"
        width: notice.width
        height: 1
        anchors.bottom: parent.bottom
        color: ZaveStyle.rule
    }
}
