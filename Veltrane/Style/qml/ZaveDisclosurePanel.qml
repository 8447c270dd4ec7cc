import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A collapsible section: its header row (symbol in `accent`, title, chevron) opens and closes
// it; it starts closed each time it is made.
Item {
    id: panel
    property string title
    property string icon
    property color accent: ZaveStyle.teal
    property alias expanded: group.expanded
    default property alias content: group.content

    implicitWidth: group.implicitWidth + 24
    implicitHeight: group.implicitHeight + 8
    Layout.fillWidth: true

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: ZaveStyle.panelFace
        cornerRadius: 8
    }
    ZaveDisclosureStyle {
        id: group
        x: 12
        y: 4
        width: panel.width - 24
        accessibleTitle: panel.title
        contentTopPadding: 6
        label: RowLayout {
            spacing: 9
            implicitHeight: Math.max(44, titleText.implicitHeight)
            ZaveSymbol {
                objectName: "icon"
                name: panel.icon
                size: 17
                color: panel.accent
                Layout.preferredWidth: 20
            }
            Text {
                id: titleText
                objectName: "title"
                text: panel.title
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold, true)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    Rectangle {
        objectName: "border"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: ZaveStyle.rule
    }
}
