import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// The bar at the top of a presented sheet: the title in the middle, "Done", and a back
// control while a screen lies below.
Rectangle {
    id: bar
    property string title
    property string backTitle
    // "Done" as the cancellation action, at the leading edge.
    property bool doneOnLeading: true
    signal done()
    signal back()

    color: ZaveStyle.panelFace
    // Taller with the text of its buttons and title.
    implicitHeight: Math.max(48, leading.implicitHeight + 4, trailingDone.implicitHeight + 4, sheetTitle.implicitHeight + 8)

    component BarButton: T.AbstractButton {
        id: button
        property string symbol
        ZaveFocusRing { cornerRadius: 6 }
        implicitWidth: row.implicitWidth + 8
        implicitHeight: Math.max(44, row.implicitHeight + 8)
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Item {
            RowLayout {
                id: row
                anchors.centerIn: parent
                spacing: 2
                ZaveSymbol {
                    visible: button.symbol !== ""
                    name: button.symbol
                    size: 15
                    color: ZaveStyle.actionTint
                }
                Text {
                    text: button.text
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.actionTint
                }
            }
        }
        background: Item {}
    }

    RowLayout {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        BarButton {
            objectName: "sheet.back"
            visible: bar.backTitle !== ""
            symbol: "chevron.left"
            text: bar.backTitle
            onClicked: bar.back()
        }
        BarButton {
            objectName: "sheet.done"
            visible: bar.doneOnLeading
            text: "Done"
            onClicked: bar.done()
        }
    }
    Text {
        id: sheetTitle
        objectName: "sheet.title"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 240)
        text: bar.title
        textFormat: Text.PlainText
        font: ZaveStyle.controlFont(Font.DemiBold)
        color: ZaveStyle.ink
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    BarButton {
        id: trailingDone
        objectName: "sheet.done"
        visible: !bar.doneOnLeading
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: "Done"
        onClicked: bar.done()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: ZaveStyle.rule
    }
}
