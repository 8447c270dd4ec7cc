import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A titled section of a page on a panel surface: the title, a teal line to the edge, then
// the content. A long title wraps; it is never shortened to make room for the line.
Item {
    id: section
    property string title
    default property alias content: column.data

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    Layout.fillWidth: true

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: ZaveStyle.panelFace
        cornerRadius: 8
    }
    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: section.width - 24
        spacing: 8

        // The title at its one-line width, or wrapped at the section's; the line fills the
        // rest. Placed by hand: in a row layout the wrapped title's size fed back into the
        // layout, which gave up after a live theme change and left the title a few letters wide.
        Item {
            objectName: "header"
            Layout.fillWidth: true
            implicitHeight: titleText.implicitHeight

            Text {
                id: titleText
                objectName: "title"
                width: Math.min(Math.ceil(ZaveStyleResolver.advanceWidth(font, section.title)) + 1, parent.width)
                text: section.title
                textFormat: Text.PlainText
                font: ZaveStyle.heading(18, "headline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                objectName: "line"
                x: titleText.width + 10
                width: Math.max(0, parent.width - x)
                height: 1
                anchors.verticalCenter: titleText.verticalCenter
                color: ZaveStyle.teal
                opacity: 0.5
                Accessible.ignored: true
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
