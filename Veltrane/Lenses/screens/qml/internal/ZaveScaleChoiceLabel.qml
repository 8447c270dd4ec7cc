import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// The face of the scale lens's small menus: the current choice and a chevron, on one line,
// shrinking to 75 % before it truncates.
Item {
    id: label
    property string title
    property color color: ZaveStyle.ink

    implicitHeight: Math.max(44, row.implicitHeight)
    implicitWidth: row.implicitWidth + 12

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 3
        Text {
            text: label.title
            font: ZaveStyle.controlFont(Font.DemiBold)
            color: label.color
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: font.pointSize * 0.75
            minimumPixelSize: Math.max(1, font.pixelSize * 0.75)
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        ZaveSymbol {
            name: "chevron.down"
            size: 9
            color: label.color
        }
    }
}
