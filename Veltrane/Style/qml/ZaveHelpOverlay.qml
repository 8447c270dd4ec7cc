import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// The floating help panel of a screen: placed over the screen, it shows the process's one
// help topic at the top or the bottom, with a button that moves it and one that closes it.
// A long text scrolls inside; the panel never grows past 180 points of text.
Item {
    id: overlay
    objectName: "helpOverlay"

    Shortcut {
        sequence: "Escape"
        enabled: panel.visible
        onActivated: ZaveHelpState.clear()
    }

    Rectangle {
        id: shadow
        visible: panel.visible
        x: panel.x
        y: panel.y + 4
        width: panel.width
        height: panel.height
        radius: 14
        color: "black"
        opacity: 0.3
    }

    Rectangle {
        id: panel
        objectName: "help.panel"
        // Only in the window whose help button raised the topic.
        visible: ZaveHelpState.hasTopic && (ZaveHelpState.window === null || ZaveHelpState.window === overlay.Window.window)
        width: Math.max(0, Math.min(560, overlay.width - 24))
        height: column.implicitHeight + 24
        x: (overlay.width - width) / 2
        y: ZaveHelpState.atTop ? 76 : overlay.height - 74 - height
        radius: 14
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule
        Accessible.role: Accessible.Grouping
        Accessible.name: ZaveHelpState.title

        // Taps on the panel stay on it.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: panel.width - 24
            spacing: 8

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Text {
                    objectName: "help.title"
                    text: ZaveHelpState.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                T.AbstractButton {
                    objectName: "help.move"
                    ZaveFocusRing { cornerRadius: 6 }
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: ZaveHelpState.atTop ? "Move help to bottom" : "Move help to top"
                    onClicked: ZaveHelpState.atTop = !ZaveHelpState.atTop
                    contentItem: ZaveSymbol {
                        objectName: "help.move.symbol"
                        name: ZaveHelpState.atTop ? "arrow.down" : "arrow.up"
                        color: ZaveStyle.actionTint
                    }
                    background: Item {}
                }
                T.AbstractButton {
                    objectName: "help.close"
                    ZaveFocusRing { cornerRadius: 6 }
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close help"
                    onClicked: ZaveHelpState.clear()
                    contentItem: ZaveSymbol {
                        name: "xmark"
                        color: ZaveStyle.actionTint
                    }
                    background: Item {}
                }
            }

            Flickable {
                id: scroller
                objectName: "help.scroller"
                implicitHeight: Math.min(180, detail.implicitHeight)
                contentWidth: width
                contentHeight: detail.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Layout.fillWidth: true
                // The indicator shows whenever the text is longer than the panel.
                readonly property bool scrolls: contentHeight > height + 1
                T.ScrollBar.vertical: ZaveScrollBar {
                    policy: scroller.scrolls ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                }

                TextEdit {
                    id: detail
                    objectName: "help.text"
                    // Room for the indicator is kept whether it shows or not.
                    width: scroller.width - 12
                    text: ZaveHelpState.detail
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: ZaveStyle.body
                    color: ZaveStyle.ink
                    selectionColor: ZaveStyle.actionTint
                }
            }
        }
    }
}
