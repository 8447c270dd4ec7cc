import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// One round 44-point key of the circle: its lines of text on a face with an outline; the
// circle is what takes the tap.
T.AbstractButton {
    id: key
    property var lines: []
    property real fontSize: 15
    property color face
    property color outline
    property real outlineWidth: 1
    property color textColour

    width: 44
    height: 44
    Accessible.role: Accessible.Button
    containmentMask: QtObject {
        function contains(point: point) : bool {
            const dx = point.x - 22
            const dy = point.y - 22
            return dx * dx + dy * dy <= 22 * 22
        }
    }
    background: Rectangle {
        radius: 22
        color: key.face
        border.color: key.outline
        border.width: key.outlineWidth
        ZaveFocusRing { target: key; cornerRadius: 22 }
    }
    contentItem: Column {
        spacing: 0
        Repeater {
            model: key.lines.filter(line => line !== "")
            delegate: Text {
                required property int index
                required property string modelData
                width: 44
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                font: ZaveStyle.system(index === 0 ? key.fontSize : 9, Font.DemiBold)
                color: key.textColour
                maximumLineCount: 1
                fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.7))
            }
        }
    }
    topPadding: Math.max(0, (44 - contentItem.implicitHeight) / 2)
}
