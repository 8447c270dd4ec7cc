import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// A padded panel on an equipment surface that groups controls; `showsAccent` adds a small
// teal tick on its top edge.
Item {
    id: panel
    property bool showsAccent: false
    default property alias content: column.data

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    Layout.fillWidth: true

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: ZaveStyle.panelFace
        cornerRadius: 4
    }
    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: panel.width - 24
        spacing: 8
    }
    Rectangle {
        objectName: "accent"
        visible: panel.showsAccent
        x: 12
        y: 0
        width: 28
        height: 2
        color: ZaveStyle.teal
        opacity: 0.7
        Accessible.ignored: true
    }
}
