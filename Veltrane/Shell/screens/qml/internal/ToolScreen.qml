import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.ShellScreens

// One screen of a tool sheet: the bar with the tool's title, the back control when a screen
// lies below, and the button that closes the whole sheet or window; the tool's content below.
Item {
    id: screen
    required property Item sheet
    required property ZaveShellModel shell
    property string tool
    property int index: 0
    // The tool of the screen below, "" for the root.
    property string previousTool
    property string closeLabel: "Done"
    signal closeClicked()
    signal backClicked()

    objectName: "toolScreen." + tool

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: bar
            objectName: "tool.bar"
            color: ZaveStyle.panelFace
            // Taller with the text of its buttons and title.
            implicitHeight: Math.max(48, closeButton.implicitHeight + 4, backButton.visible ? backButton.implicitHeight + 4 : 0,
                                     toolTitle.implicitHeight + 8)
            Layout.fillWidth: true

            T.AbstractButton {
                id: backButton
                ZaveFocusRing { cornerRadius: 6 }
                objectName: "tool.back"
                visible: screen.previousTool !== ""
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: backRow.implicitWidth + 8
                implicitHeight: Math.max(44, backRow.implicitHeight + 8)
                Accessible.role: Accessible.Button
                Accessible.name: "Back"
                onClicked: screen.backClicked()
                contentItem: Item {
                    RowLayout {
                        id: backRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        ZaveSymbol {
                            id: backChevron
                            name: "chevron.left"
                            size: 15
                            color: ZaveStyle.actionTint
                        }
                        Text {
                            objectName: "tool.back.label"
                            text: screen.shell.toolTitle(screen.previousTool)
                            textFormat: Text.PlainText
                            font: ZaveStyle.body
                            color: ZaveStyle.actionTint
                            // At the largest text sizes the label keeps its whole name: it takes
                            // the room the title and Done leave (a quarter of the bar at least)
                            // and wraps onto a second line beyond that, rather than being cut.
                            elide: ZaveStyle.largeText ? Text.ElideNone : Text.ElideRight
                            wrapMode: ZaveStyle.largeText ? Text.Wrap : Text.NoWrap
                            Layout.maximumWidth: ZaveStyle.largeText
                                ? Math.max(bar.width / 4, bar.width - 64 - backChevron.width - backRow.spacing
                                                            - toolTitle.implicitWidth - closeButton.width)
                                : 160
                        }
                    }
                }
                background: Item {}
            }

            Text {
                id: toolTitle
                objectName: "tool.title"
                // Centred when it fits between the buttons with the same room on both sides;
                // otherwise it takes all the room beside them, and only then shrinks to half its
                // size before it truncates.
                readonly property real sideRoom: Math.max(closeButton.width, backButton.visible ? backButton.width : 0) + 16
                readonly property real leadingEdge: backButton.visible ? backButton.x + backButton.width + 8 : 16
                readonly property bool centred: implicitWidth <= parent.width - 2 * sideRoom
                anchors.verticalCenter: parent.verticalCenter
                x: centred ? (parent.width - width) / 2 : leadingEdge
                width: centred ? implicitWidth : Math.max(0, closeButton.x - 8 - leadingEdge)
                text: screen.shell.toolTitle(screen.tool)
                textFormat: Text.PlainText
                font: ZaveStyle.controlFont(Font.DemiBold)
                color: ZaveStyle.ink
                maximumLineCount: 1
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize / 2))
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            T.AbstractButton {
                id: closeButton
                ZaveFocusRing { cornerRadius: 6 }
                objectName: "tool.close"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: closeRow.implicitWidth + 8
                implicitHeight: Math.max(44, closeRow.implicitHeight + 8)
                Accessible.role: Accessible.Button
                Accessible.name: screen.closeLabel
                onClicked: screen.closeClicked()
                contentItem: Item {
                    RowLayout {
                        id: closeRow
                        anchors.centerIn: parent
                        spacing: 5
                        ZaveSymbol {
                            name: "xmark.circle.fill"
                            size: 17
                            color: ZaveStyle.ink
                        }
                        Text {
                            objectName: "tool.close.label"
                            text: screen.closeLabel
                            textFormat: Text.PlainText
                            font: ZaveStyle.body
                            color: ZaveStyle.ink
                        }
                    }
                }
                background: Item {}
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ZaveStyle.rule
            }
        }

        ToolContent {
            tool: screen.tool
            sheet: screen.sheet
            shell: screen.shell
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
