import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A short picker whose choices sit side by side as segments (on an ivory key on the consoles,
// a dark one on Black); from xxxLarge text up it becomes a menu so the choices still fit.
// `model`, `currentIndex` and `activated(index)` as for ZaveMenuStyle.
Item {
    id: picker
    property var model: []
    property int currentIndex: -1
    signal activated(int index)
    readonly property bool showsMenu: ZaveStyle.largeText

    implicitWidth: showsMenu ? (menuForm.item ? menuForm.item.implicitWidth : 0) : segments.implicitWidth + (ZaveStyle.isConsole ? 10 : 0)
    implicitHeight: showsMenu ? (menuForm.item ? menuForm.item.implicitHeight : 0) : segments.implicitHeight + (ZaveStyle.isConsole ? 10 : 0)

    ZaveConsoleKeyFace {
        objectName: "keyFace"
        anchors.fill: parent
        visible: !picker.showsMenu && ZaveStyle.isConsole
    }
    ZaveSegmentedControl {
        id: segments
        objectName: "segments"
        visible: !picker.showsMenu
        onKeyFace: ZaveStyle.isConsole
        anchors.fill: parent
        anchors.margins: ZaveStyle.isConsole ? 5 : 0
        model: picker.model
        currentIndex: picker.currentIndex
        onActivated: index => picker.activated(index)
    }

    // The menu form: tinted, on a control-coloured surface with a hairline border. It is made
    // only while it shows (from xxxLarge text up).
    Loader {
        id: menuForm
        anchors.fill: parent
        active: picker.showsMenu
        sourceComponent: Item {
            implicitWidth: menuPicker.implicitWidth
            implicitHeight: menuPicker.implicitHeight
            ZaveEquipmentSurface {
                anchors.fill: parent
                base: ZaveStyle.controlFace
                cornerRadius: 6
            }
            T.AbstractButton {
                id: menuPicker
                objectName: "menuPicker"
                anchors.fill: parent
                implicitWidth: menuRow.implicitWidth + 12
                implicitHeight: Math.max(44, menuRow.implicitHeight)
                Accessible.role: Accessible.ComboBox
                Accessible.name: picker.currentIndex >= 0 ? choices.titleAt(picker.currentIndex) : ""
                onClicked: choices.open()
                background: Item {}
                contentItem: Item {}
                ZaveFocusRing { cornerRadius: 6 }
                // Placed by hand, not by a row layout: a row laid out before a live text-size
                // change kept the value's old width, narrower than the value.
                Item {
                    id: menuRow
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    implicitWidth: valueText.implicitWidth + 4 + chevron.width
                    implicitHeight: Math.max(valueText.implicitHeight, chevron.height)
                    Text {
                        id: valueText
                        objectName: "value"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - 4 - chevron.width)
                        text: picker.currentIndex >= 0 && picker.model && picker.currentIndex < picker.model.length
                              ? choices.titleAt(picker.currentIndex) : ""
                        textFormat: Text.PlainText
                        font: ZaveStyle.body
                        color: ZaveStyle.actionTint
                        elide: Text.ElideRight
                    }
                    ZaveSymbol {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.up.chevron.down"
                        size: 13
                        color: ZaveStyle.actionTint
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: ZaveStyle.rule
                }
                ZavePickerMenu {
                    id: choices
                    objectName: "choices"
                    y: parent.height
                    model: picker.model
                    checkedIndex: picker.currentIndex
                    onChosen: index => picker.activated(index)
                }
            }
        }
    }
}
