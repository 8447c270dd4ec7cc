import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.TransportScreens

// The "Slice" sheet: the transport rail on top, a bar with the inline title and "Done", and a
// scrolling page. `shown` presents it; every way of closing it emits `done`.
T.Popup {
    id: sheet
    property QtObject session
    property bool shown: false
    default property alias content: page.content
    signal done()

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, 760) : 0
    height: parent ? parent.height - 24 : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    T.Overlay.modal: Rectangle { color: "#80000000" }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) done()

    background: Rectangle {
        color: ZaveStyle.pageFace
        radius: 10
    }

    contentItem: ColumnLayout {
        objectName: "audio.slice.sheet"
        spacing: 0
        ZaveModalTransport {
            objectName: "audio.output"
            session: sheet.session
            close: function () { sheet.done() }
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Text {
                text: "Slice"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            T.AbstractButton {
                id: doneButton
                objectName: "audio.slice.done"
                implicitWidth: Math.max(44, doneText.implicitWidth + 16)
                implicitHeight: 44
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Done"
                onClicked: sheet.done()
                contentItem: Text {
                    id: doneText
                    text: "Done"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: ZaveStyle.bodyFont(Font.DemiBold, true)
                    color: ZaveStyle.actionTint
                }
                background: Item { ZaveFocusRing { target: doneButton } }
            }
        }
        ZavePage {
            id: page
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
