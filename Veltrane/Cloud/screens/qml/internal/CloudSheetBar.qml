import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The bar over a sheet's page: its title in the middle, a leading button (Back, when the page
// was pushed) and a trailing one (Done).
Rectangle {
    id: bar
    property string title
    property string leadingText
    property string trailingText
    property string leadingObjectName
    property string trailingObjectName
    signal leading()
    signal trailing()

    color: ZaveStyle.panelFace
    implicitHeight: Math.max(56, titleText.implicitHeight + 16)
    Layout.fillWidth: true

    RowLayout {
        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
        spacing: 8
        Item {
            implicitWidth: Math.max(leadingButton.implicitWidth, trailingButton.implicitWidth)
            implicitHeight: leadingButton.implicitHeight
            ZaveSecondaryButton {
                id: leadingButton
                objectName: bar.leadingObjectName
                visible: bar.leadingText !== ""
                text: bar.leadingText
                onClicked: bar.leading()
            }
        }
        Text {
            id: titleText
            objectName: "sheet.title"
            text: bar.title
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("headline")
            color: ZaveStyle.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item {
            implicitWidth: Math.max(leadingButton.implicitWidth, trailingButton.implicitWidth)
            implicitHeight: trailingButton.implicitHeight
            ZaveSecondaryButton {
                id: trailingButton
                objectName: bar.trailingObjectName
                anchors.right: parent.right
                visible: bar.trailingText !== ""
                text: bar.trailingText
                onClicked: bar.trailing()
            }
        }
    }
}
