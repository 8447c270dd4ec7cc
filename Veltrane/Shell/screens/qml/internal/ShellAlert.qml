import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// An alert over everything on screen: a title, a message and its actions, one
// button each ({name, text}); the first action named "cancel" also answers Escape.
Item {
    id: alert
    property string title
    property string message
    // The alert box's objectName; "<objectName>.box" unless named.
    property string boxName: objectName + ".box"
    property var actions: []
    signal triggered(string name)

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        id: box
        objectName: alert.boxName
        width: Math.min(360, alert.width - 40)
        // At most the window's height: a long text scrolls, and the actions stay in reach below it.
        height: Math.min(texts.implicitHeight + buttons.implicitHeight + 42, alert.height - 40)
        anchors.centerIn: parent
        radius: 14
        color: ZaveStyle.panelFace
        border.width: 1
        border.color: ZaveStyle.rule
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title

        ZaveOverflowScroller {
            id: scroller
            objectName: alert.objectName + ".scroller"
            x: 16
            y: 16
            width: box.width - 32
            height: Math.max(0, buttons.y - 10 - y)
            contentHeight: texts.implicitHeight

            ColumnLayout {
                id: texts
                width: scroller.width
                spacing: 10
                Text {
                    objectName: alert.objectName + ".title"
                    text: alert.title
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                    color: ZaveStyle.ink
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Text {
                    objectName: alert.objectName + ".message"
                    visible: text !== ""
                    text: alert.message
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("footnote")
                    color: ZaveStyle.ink
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
            }
        }

        ColumnLayout {
            id: buttons
            x: 16
            y: box.height - 16 - height
            width: box.width - 32
            spacing: 10
            Repeater {
                model: alert.actions
                delegate: T.AbstractButton {
                    id: action
                    required property var modelData
                    ZaveFocusRing { cornerRadius: 6 }
                    objectName: alert.objectName + "." + modelData.name
                    implicitHeight: Math.max(44, label.implicitHeight + 8)
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.text
                    onClicked: alert.triggered(modelData.name)
                    contentItem: Text {
                        id: label
                        text: action.modelData.text
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("body", Font.DemiBold)
                        color: ZaveStyle.actionTint
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        color: "transparent"
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: ZaveStyle.rule
                        }
                    }
                }
            }
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: alert.visible
        onActivated: alert.triggered("cancel")
    }
}
