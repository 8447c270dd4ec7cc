import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A header menu of the scale lens: its choice in the heading face with a chevron, plain.
T.Button {
    id: button
    property string title
    property var options: []
    signal chosen(string id)
    readonly property color titleColour: ZaveStyle.palette(Qt.rgba(234 / 255, 217 / 255, 187 / 255, 1), 0xEEE4CD, 0x302D26)

    implicitHeight: Math.max(44, row.implicitHeight)
    implicitWidth: row.implicitWidth
    Accessible.role: Accessible.ButtonMenu
    Accessible.description: title
    background: Item { ZaveFocusRing { target: button } }
    contentItem: Item {}
    onClicked: menu.open()

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 4
        Text {
            text: button.title
            font: ZaveStyle.heading(22, "title2")
            color: button.titleColour
            // Shrunk a little to fit while the row allows; at the largest text sizes a long
            // name ("Minor pentatonic") wraps onto a second line instead of being cut.
            fontSizeMode: ZaveStyle.largeText ? Text.FixedSize : Text.HorizontalFit
            minimumPixelSize: Math.max(1, font.pixelSize * 0.65)
            minimumPointSize: Math.max(1, font.pointSize * 0.65)
            wrapMode: ZaveStyle.largeText ? Text.Wrap : Text.NoWrap
            elide: ZaveStyle.largeText ? Text.ElideNone : Text.ElideRight
            maximumLineCount: ZaveStyle.largeText ? 3 : 1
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
