import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A disclosure group in the console look: a header row (the `label` and a chevron) that opens
// and closes the group anywhere it is tapped, and the content below it while `expanded`.
ColumnLayout {
    id: group
    property bool expanded: false
    // The group's label, shown at the leading edge of the header row.
    property Item label
    default property alias content: contentColumn.data
    // Spacing of the content column and the space above it.
    property alias contentSpacing: contentColumn.spacing
    property real contentTopPadding: 0

    spacing: 6
    Layout.fillWidth: true

    T.AbstractButton {
        id: header
        objectName: "disclosureHeader"
        Layout.fillWidth: true
        implicitHeight: Math.max(44, headerRow.implicitHeight)
        implicitWidth: headerRow.implicitWidth
        Accessible.role: Accessible.Button
        Accessible.name: group.accessibleTitle
        Accessible.description: group.expanded ? "Expanded" : "Collapsed"
        onClicked: group.expanded = !group.expanded
        ZaveFocusRing { cornerRadius: 6 }

        contentItem: RowLayout {
            id: headerRow
            spacing: 8
            Item {
                id: labelSlot
                Layout.fillWidth: true
                implicitWidth: group.label ? group.label.implicitWidth : 0
                implicitHeight: group.label ? group.label.implicitHeight : 0
            }
            ZaveSymbol {
                objectName: "chevron"
                name: group.expanded ? "chevron.down" : "chevron.right"
                size: 14
                color: ZaveStyle.ink
                Layout.preferredWidth: 20
            }
        }
        // The whole row takes taps, not only the title and the chevron.
        background: Item {}
    }

    ColumnLayout {
        id: contentColumn
        objectName: "disclosureContent"
        visible: group.expanded
        spacing: 10
        Layout.fillWidth: true
        Layout.topMargin: group.contentTopPadding
    }

    // The text read out for the header row.
    property string accessibleTitle

    onLabelChanged: {
        if (!label)
            return
        label.parent = labelSlot
        label.anchors.left = labelSlot.left
        label.anchors.right = labelSlot.right
        label.anchors.verticalCenter = labelSlot.verticalCenter
    }
}
