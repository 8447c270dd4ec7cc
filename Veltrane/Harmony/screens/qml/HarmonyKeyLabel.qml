import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The label of the key header's menus and of the drone controls: the choice and a chevron,
// on a keycap on the consoles.
Item {
    id: label
    property string text
    property real preferredWidth: -1
    property int alignment: Qt.AlignHCenter
    readonly property color ink: ZaveStyle.isConsole && !ZaveStyle.darkKeys
                                 ? ZaveStyle.palette(Qt.color("#131917"), 0x25251F, 0x25251F)
                                 : ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)

    implicitWidth: preferredWidth > 0 ? preferredWidth : row.implicitWidth + (ZaveStyle.isConsole ? 12 : 0)
    implicitHeight: Math.max(44, row.implicitHeight)
    Accessible.ignored: true

    ZaveConsoleKeyFace {
        anchors.fill: parent
        visible: ZaveStyle.isConsole
        accent: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ZaveStyle.isConsole ? 6 : 0
        anchors.rightMargin: ZaveStyle.isConsole ? 6 : 0
        spacing: ZaveStyle.isConsole ? 3 : 5
        Item { Layout.fillWidth: label.alignment !== Qt.AlignLeft }
        Text {
            objectName: "text"
            text: label.text
            textFormat: Text.PlainText
            font: ZaveStyle.isConsole ? ZaveStyle.controlFont(Font.DemiBold, true) : ZaveStyle.bodyFont(Font.DemiBold, true)
            color: label.ink
            maximumLineCount: 1
            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.6))
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
        ZaveSymbol {
            name: "chevron.down"
            size: 10
            color: label.ink
        }
        Item { Layout.fillWidth: true }
    }
}
