import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens

// A sheet over the window: a bar with the title and one toolbar button on either side (each
// shown when it has text), then the content. Closing only hides it.
T.Popup {
    id: sheet
    property string title
    property string doneText
    property string doneName
    property string cancelText
    property string cancelName
    property bool fullHeight: false
    default property alias content: body.data
    signal doneClicked()
    signal cancelClicked()

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (fullHeight ? 0 : Math.min(40, parent.height / 10)) : 0
    width: parent ? Math.min(parent.width, 560) : 360
    height: parent ? (fullHeight ? parent.height : Math.min(parent.height - y, column.implicitHeight)) : 300
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: "#80000000" }

    background: Rectangle {
        radius: 12
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    contentItem: ColumnLayout {
        id: column
        spacing: 0
        Item {
            implicitHeight: 52
            Layout.fillWidth: true
            MechanicalButtonStyle {
                objectName: sheet.cancelName
                visible: sheet.cancelText !== ""
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.cancelText
                compact: true
                onClicked: {
                    sheet.cancelClicked()
                    if (sheet.cancelText === "Cancel")
                        sheet.close()
                }
            }
            Text {
                anchors.centerIn: parent
                width: parent.width - 200
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: sheet.title
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                color: ZaveStyle.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MechanicalButtonStyle {
                objectName: sheet.doneName
                visible: sheet.doneText !== ""
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.doneText
                compact: true
                onClicked: {
                    sheet.doneClicked()
                    sheet.close()
                }
            }
        }
        ColumnLayout {
            id: body
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: sheet.fullHeight
        }
    }
}
