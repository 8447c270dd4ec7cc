import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style

// A modal question with one action and Cancel. Either button closes it; only the action
// emits `confirmed`.
T.Popup {
    id: dialog
    property string title
    property string message
    property string actionText
    property bool destructive: false
    property string actionObjectName
    property string cancelObjectName
    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    // Wider at the large text sizes, where its text stops growing as its buttons' do: a
    // question that fills the window hides what it asks about.
    width: Math.min(ZaveStyle.largeText ? 520 : 360, (parent ? parent.width : 360) - 32)
    modal: true
    focus: true
    padding: 18
    closePolicy: T.Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: "#80000000" }

    background: Rectangle {
        radius: 12
        color: ZaveStyle.raisedFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    // At most the window's height: a long text scrolls, and the buttons stay in reach below it.
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)

    contentItem: ColumnLayout {
        spacing: 12
        ZaveOverflowScroller {
            id: scroller
            objectName: "dialogScroller"
            implicitHeight: texts.implicitHeight
            contentHeight: texts.implicitHeight
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: texts
                width: scroller.width
                spacing: 12
                Text {
                    objectName: "dialogTitle"
                    text: dialog.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "dialogMessage"
                    visible: dialog.message !== ""
                    text: dialog.message
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("subheadline", -1, true)
                    color: ZaveStyle.mutedText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        // Side by side when both fit, else one above the other across the whole width.
        GridLayout {
            readonly property bool fitsRow: cancelButton.implicitWidth + actionButton.implicitWidth + columnSpacing
                                            <= dialog.availableWidth
            columns: fitsRow ? 2 : 1
            columnSpacing: 8
            rowSpacing: 8
            Layout.alignment: Qt.AlignRight
            Layout.fillWidth: !fitsRow
            MechanicalButtonStyle {
                id: cancelButton
                objectName: dialog.cancelObjectName
                text: "Cancel"
                Layout.fillWidth: !parent.fitsRow
                onClicked: dialog.close()
            }
            MechanicalButtonStyle {
                id: actionButton
                objectName: dialog.actionObjectName
                text: dialog.actionText
                destructive: dialog.destructive
                active: !dialog.destructive
                Layout.fillWidth: !parent.fitsRow
                // The answer first: a host that makes the dialog only while asking lets it go
                // as soon as it closes.
                onClicked: {
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}
