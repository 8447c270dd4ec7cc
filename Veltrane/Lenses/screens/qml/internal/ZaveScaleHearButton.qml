import QtQuick
import QtQuick.Layouts
import Veltrane.Style

// Plays what the lens shows, note by note at the global tempo, or stops the scale preview
// that sounds, whichever lens started it.
ZavePowerButtonStyle {
    id: hear
    property bool previewing: false
    property bool canHear: false
    property string identifier
    signal hearRequested()

    objectName: identifier
    prominent: true
    active: false
    enabled: canHear || previewing
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: true
    leftPadding: 8
    rightPadding: 8
    text: previewing ? "Stop" : "Hear"
    symbol: previewing ? "stop.fill" : "play.fill"
    font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
    Accessible.name: previewing ? "Stop scale" : "Hear full position from root"
    // One line, shrinking to 75 % before it truncates.
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(44, row.implicitHeight)
        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 6
            ZaveSymbol {
                name: hear.symbol
                size: 15
                color: hear.foreground
            }
            Text {
                id: caption
                text: hear.text
                font: hear.font
                color: hear.foreground
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, font.pixelSize * 0.75)
                minimumPointSize: Math.max(1, font.pointSize * 0.75)
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
            }
        }
    }
    onClicked: hearRequested()
}
