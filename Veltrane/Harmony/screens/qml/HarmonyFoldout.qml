import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A collapsible titled section of the harmony screens. Its content is made only while it is
// open, so closing it lets what it held start afresh next time.
Item {
    id: foldout
    property string title
    property string icon
    property color accent: sand
    property bool expanded: false
    property string identifier
    property Component content: null
    readonly property color sand: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)
    readonly property color brick: ZaveStyle.palette(Qt.color("#CB5227"), 0xC35D36, 0xB35130)
    readonly property alias contentItem: body.item
    // A tap on the header asks for the other state; the owner keeps it.
    signal toggled()

    implicitWidth: column.implicitWidth + 20
    implicitHeight: column.implicitHeight + 20
    Layout.fillWidth: true

    ZaveEquipmentSurface {
        anchors.fill: parent
        base: ZaveStyle.palette(Qt.color("#1B1F1D"), 0x30312D, 0xD7CCB4)
        cornerRadius: 8
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: ZaveStyle.rule
    }

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: foldout.width - 20
        spacing: 0

        T.AbstractButton {
            id: header
            objectName: foldout.identifier
            Layout.fillWidth: true
            implicitHeight: Math.max(44, headerRow.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: foldout.title
            Accessible.description: foldout.expanded ? "Expanded" : "Collapsed"
            onClicked: foldout.toggled()
            background: Item {}
            ZaveFocusRing { cornerRadius: 6 }
            contentItem: RowLayout {
                id: headerRow
                spacing: 9
                ZaveSymbol {
                    name: foldout.icon
                    size: 17
                    color: foldout.accent
                    Layout.preferredWidth: 20
                    Accessible.ignored: true
                }
                Text {
                    objectName: "title"
                    text: foldout.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.controlFont(Font.DemiBold, true)
                    color: foldout.sand
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.ignored: true
                }
                ZaveSymbol {
                    name: foldout.expanded ? "chevron.down" : "chevron.right"
                    size: 14
                    color: foldout.sand
                    Layout.preferredWidth: 20
                    Accessible.ignored: true
                }
            }
        }
        Loader {
            id: body
            objectName: foldout.identifier + ".content"
            active: foldout.expanded && foldout.content !== null
            visible: active
            sourceComponent: foldout.content
            Layout.fillWidth: true
            Layout.topMargin: 6
        }
    }
}
