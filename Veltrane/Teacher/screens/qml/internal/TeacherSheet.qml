import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A sheet over the screen: a bar with an optional action at each end and the title between,
// then its content on a scrolling page. `shown` presents it; every way of closing it (Escape
// included) emits `dismissed` once it has gone, and the host sets `shown` back (or clears what
// it is bound to). The sheet itself never assigns `shown`, so a host's binding stays.
T.Popup {
    id: sheet
    property bool shown: false
    property string sheetName
    property string title
    property string leadingText
    property string leadingName
    property string trailingText
    property string trailingName
    property bool trailingEnabled: true
    default property alias content: page.content
    signal leading()
    signal trailing()
    signal dismissed()

    // Closes the sheet; the host hears `dismissed` and clears what presented it.
    function dismiss() { close() }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, 720) : 0
    height: parent ? parent.height - 24 : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    T.Overlay.modal: Rectangle { color: "#80000000" }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: dismissed()

    background: Rectangle {
        color: ZaveStyle.pageFace
        radius: 10
    }

    contentItem: ColumnLayout {
        objectName: sheet.sheetName
        spacing: 0
        Rectangle {
            color: ZaveStyle.panelFace
            implicitHeight: Math.max(52, bar.implicitHeight + 8)
            radius: 10
            Layout.fillWidth: true
            RowLayout {
                id: bar
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                spacing: 8
                TeacherBarButton {
                    objectName: sheet.leadingName
                    visible: sheet.leadingText !== ""
                    text: sheet.leadingText
                    onClicked: sheet.leading()
                }
                Text {
                    objectName: sheet.sheetName + ".title"
                    text: sheet.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                    color: ZaveStyle.ink
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TeacherBarButton {
                    objectName: sheet.trailingName
                    visible: sheet.trailingText !== ""
                    enabled: sheet.trailingEnabled
                    text: sheet.trailingText
                    onClicked: sheet.trailing()
                }
            }
        }
        ZavePage {
            id: page
            objectName: sheet.sheetName + ".page"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
