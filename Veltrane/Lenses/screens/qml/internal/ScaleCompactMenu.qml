import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A compact selector of the scale lens: the value, a flexible space and a chevron, in the
// width its host gives it.
T.Button {
    id: button
    property string value
    property var options: []
    signal chosen(string id)
    readonly property color titleColour: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)

    implicitWidth: valueRow.implicitWidth + 8
    implicitHeight: Math.max(44, valueRow.implicitHeight)
    Accessible.role: Accessible.ButtonMenu
    Accessible.description: value
    background: Item { ZaveFocusRing { target: button } }
    contentItem: Item {}
    onClicked: menu.open()

    RowLayout {
        id: valueRow
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8
        Text {
            text: button.value
            font: ZaveStyle.textStyleFont("subheadline")
            color: button.titleColour
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.max(1, font.pixelSize * 0.65)
            minimumPointSize: Math.max(1, font.pointSize * 0.65)
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        ZaveSymbol { name: "chevron.down"; size: 10; color: button.titleColour }
    }
    ScaleMenu {
        id: menu
        y: button.height
        options: button.options
        onChosen: id => button.chosen(id)
    }
}
