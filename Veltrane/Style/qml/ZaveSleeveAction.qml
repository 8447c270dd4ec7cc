import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A home entry tile printed like a record sleeve: a round badge with a symbol (the name
// "circle" draws the record mark), the title and one line under it, a catalogue number and a
// chevron, on paper of the tile's colour. A tap emits `clicked`. Screen readers read the
// title only; at accessibility text sizes the badge and the number step aside.
T.AbstractButton {
    id: tile
    property string title
    property string subtitle
    property string number
    property color color: ZaveStyle.gold
    property string symbol
    readonly property bool large: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")
    ZaveFocusRing { cornerRadius: 6 }

    objectName: "practice.entry." + symbol
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: true
    Accessible.role: Accessible.Button
    Accessible.name: title

    background: ZaveHomePrintFace {
        objectName: "printFace"
        color: tile.color
    }

    contentItem: RowLayout {
        spacing: 12

        Item {
            objectName: "badge"
            visible: !tile.large
            implicitWidth: 48
            implicitHeight: 48
            Layout.alignment: Qt.AlignVCenter
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: ZaveStyle.darkInk
            }
            Rectangle {
                width: 42
                height: 42
                anchors.centerIn: parent
                radius: 21
                color: "transparent"
                border.width: 1.5
                border.color: Qt.rgba(ZaveStyle.ink.r, ZaveStyle.ink.g, ZaveStyle.ink.b, 0.9)
            }
            ZaveRecordMark {
                objectName: "recordMark"
                visible: tile.symbol === "circle"
                width: 35
                height: 35
                anchors.centerIn: parent
                color: tile.color
                rings: 3
            }
            ZaveSymbol {
                objectName: "symbol"
                visible: tile.symbol !== "circle"
                anchors.centerIn: parent
                name: tile.symbol === "circle" ? "" : tile.symbol
                size: 25
                color: tile.color
            }
        }

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                id: titleText
                objectName: "title"
                text: tile.title
                textFormat: Text.PlainText
                font: ZaveStyleResolver.font("text", ZaveStyle.theme, ZaveStyle.textSize, 19, "headline", Font.Bold, false)
                color: ZaveStyle.darkInk
                wrapMode: Text.Wrap
                maximumLineCount: tile.large ? 1000 : 2
                elide: Text.ElideRight
                // Fits once the frame's layouts settle: the widths they pass through try no sizes.
                fontSizeMode: tile.large || !ZaveTextFit.ready ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.75))
                Layout.fillWidth: true
            }
            Text {
                objectName: "subtitle"
                text: tile.subtitle
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", Font.Medium)
                color: ZaveStyle.darkInk
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            objectName: "numberColumn"
            visible: !tile.large
            spacing: 5
            Layout.preferredWidth: 18
            Text {
                text: tile.number
                textFormat: Text.PlainText
                font: ZaveStyle.adjusted(ZaveStyle.system(9, Font.Bold), { family: ZaveStyle.monoFamily, letterSpacing: 1 })
                color: ZaveStyle.darkInk
                opacity: 0.7
                Layout.alignment: Qt.AlignHCenter
            }
            ZaveSymbol {
                name: "chevron.right"
                size: 18
                color: ZaveStyle.darkInk
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
