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

        RowLayout {
            objectName: "header"
            spacing: 10
            Layout.fillWidth: true
            Text {
                id: titleText
                objectName: "title"
                text: section.title
                textFormat: Text.PlainText
                font: ZaveStyle.heading(18, "headline")
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.maximumWidth: column.width
                // The width on one line, measured afresh for each font: a wrapped text's
                // implicit width stays at its wrapped width after a change of theme.
                Layout.preferredWidth: Math.ceil(naturalTitle.advanceWidth) + 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextMetrics {
                id: naturalTitle
                font: titleText.font
                text: section.title
            }
            Rectangle {
                objectName: "line"
                implicitHeight: 1
                Layout.fillWidth: true
                Layout.minimumWidth: 0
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
