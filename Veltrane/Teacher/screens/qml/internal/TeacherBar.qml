import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The bar over a teacher page or sheet: the leading action, the title and an optional trailing
// action. The title sits centred between the actions while it fits on one line there; at the
// largest text sizes it takes a line of its own under them and wraps.
Rectangle {
    id: bar
    property string title
    property string titleName
    property string leadingText
    property string leadingName
    property string trailingText
    property string trailingName
    property bool trailingEnabled: true
    signal leading()
    signal trailing()

    readonly property real sideWidth: Math.max(lead.visible ? lead.implicitWidth : 0,
                                               trail.visible ? trail.implicitWidth : 0)
    readonly property bool centred: ZaveStyleResolver.advanceWidth(titleText.font, bar.title) <= width - 2 * sideWidth - 48

    color: ZaveStyle.panelFace
    implicitHeight: column.implicitHeight + 12
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12; topMargin: 6 }
        spacing: 4
        Item {
            id: actions
            implicitHeight: Math.max(44, lead.implicitHeight, trail.implicitHeight,
                                     bar.centred ? titleText.implicitHeight : 0)
            Layout.fillWidth: true
            ZaveSecondaryButton {
                limitsText: false
                id: lead
                objectName: bar.leadingName
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.leadingText !== ""
                text: bar.leadingText
                onClicked: bar.leading()
            }
            ZavePrimaryButton {
                limitsText: false
                id: trail
                objectName: bar.trailingName
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.trailingText !== ""
                enabled: bar.trailingEnabled
                text: bar.trailingText
                onClicked: bar.trailing()
            }
        }
        // Hidden while the title is centred: a layout keeps the height it last gave an item
        // whose implicit height drops to 0, and the spacing with it (an empty band).
        Item {
            id: titleRow
            visible: !bar.centred
            implicitHeight: titleText.implicitHeight
            Layout.fillWidth: true
        }
    }
    Text {
        id: titleText
        objectName: bar.titleName
        text: bar.title
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline")
        color: ZaveStyle.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        x: bar.centred ? bar.sideWidth + 24 : 12
        width: bar.centred ? bar.width - 2 * bar.sideWidth - 48 : bar.width - 24
        y: bar.centred ? column.y + (actions.height - height) / 2 : column.y + titleRow.y
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
