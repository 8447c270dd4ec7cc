import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A section without a header on the panel surface: its rows, 12 points in from the border.
Item {
    id: group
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
        width: group.width - 24
        spacing: 8
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: ZaveStyle.rule
    }
}
