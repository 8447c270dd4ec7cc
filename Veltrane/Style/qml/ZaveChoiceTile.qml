import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A tile for picking one of several options in a grid; `active` marks the chosen one. A tap
// runs `clicked`; remembering the choice is the caller's work.
T.Button {
    id: control
    property string title
    property bool active: false
    readonly property color foreground: ZaveStyle.isOriginal ? (active ? ZaveStyle.darkInk : ZaveStyle.ink)
        : ZaveStyle.isBlack ? ZaveStyle.ink : ZaveStyle.darkInk

    text: title
    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    // A layout may narrow the tile until the longest word fits, never further: titles wrap
    // between words, not inside one.
    Layout.minimumWidth: ZaveStyleResolver.longestWordWidth(font, title) + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: true
    opacity: pressed ? 0.8 : 1
    Accessible.name: title
    Accessible.checked: active

    contentItem: Text {
        objectName: "title"
        text: control.title
        textFormat: Text.PlainText
        font: control.font
        color: control.foreground
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    ZaveFocusRing { cornerRadius: 6 }

    background: Item {
        objectName: "face"
        ZaveConsoleKeyFace {
            anchors.fill: parent
            visible: ZaveStyle.isConsole
            active: control.active
        }
        Rectangle {
            objectName: "flatFace"
            anchors.fill: parent
            visible: ZaveStyle.isOriginal
            radius: 6
            color: control.active ? ZaveStyle.gold : ZaveStyle.controlFace
        }
        Rectangle {
            objectName: "border"
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: ZaveStyle.rule
        }
    }
}
