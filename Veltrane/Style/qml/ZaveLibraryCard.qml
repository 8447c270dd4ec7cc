import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A card for one item of a library list, marked by a stripe of `accent` down its leading edge.
Item {
    id: card
    property color accent: ZaveStyle.teal
    default property alias content: column.data

    implicitWidth: column.implicitWidth + 27
    implicitHeight: column.implicitHeight + 24
    Layout.fillWidth: true

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: ZaveStyle.controlFace
        cornerRadius: 4
    }
    ColumnLayout {
        id: column
        x: 15
        y: 12
        width: card.width - 27
        spacing: 8
    }
    Rectangle {
        objectName: "bottomRule"
        width: card.width
        height: 1
        anchors.bottom: parent.bottom
        color: ZaveStyle.rule
    }
    Rectangle {
        objectName: "stripe"
        x: 0
        y: 12
        width: 3
        height: Math.max(0, card.height - 24)
        radius: 2
        color: card.accent
        Accessible.ignored: true
    }
}
