import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// A one-line field that shows what is chosen and the current choice; a tap opens a sheet with
// the choices. Choosing one emits `activated(index)`; keeping it is the owner's work. The
// sheet closes once the owner's `currentIndex` changes, so a refused choice leaves it open on
// the old one; "Done" closes it too. `model` is a list of titles.
T.AbstractButton {
    id: field
    ZaveFocusRing { cornerRadius: 6 }
    property string title
    property string selectedTitle
    // The accessibility identifier; the choices list is identifier + ".choices".
    property string identifier
    property var model: []
    property int currentIndex: -1
    readonly property bool showsChoices: sheet !== null && sheet.visible
    readonly property color labelColour: ZaveStyle.mutedText
    signal activated(int index)

    objectName: identifier
    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + 8)
    Layout.fillWidth: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: title
    Accessible.description: selectedTitle
    onClicked: {
        if (!sheet)
            sheet = sheetComponent.createObject(field)
        sheet.open()
    }
    onCurrentIndexChanged: if (sheet) sheet.close()

    contentItem: RowLayout {
        spacing: 8
        Text {
            objectName: "title"
            text: field.title
            textFormat: Text.PlainText
            font: field.font
            color: field.labelColour
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        Text {
            objectName: "selectedTitle"
            text: field.selectedTitle
            textFormat: Text.PlainText
            font: field.font
            color: ZaveStyle.goldText
            elide: Text.ElideRight
            Layout.maximumWidth: field.availableWidth * 0.6
        }
        ZaveSymbol {
            name: "chevron.down"
            size: field.font.pixelSize * 0.8
            color: ZaveStyle.goldText
        }
    }

    background: Item {
        ZaveEquipmentSurface {
            anchors.fill: parent
            base: ZaveStyle.controlFace
            cornerRadius: 6
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: ZaveStyle.rule
        }
    }

    // The sheet and its rows are made when it first opens, and then kept (a row's own tap closes
    // it), so a screen of many fields opens fast.
    property QtObject sheet: null
    Component {
        id: sheetComponent
        T.Popup {
            id: choiceSheet
            parent: T.Overlay.overlay
            x: parent ? Math.round((parent.width - width) / 2) : 0
            y: parent ? Math.min(40, parent.height / 10) : 0
            width: parent ? Math.min(parent.width, 560) : 360
            height: parent ? Math.min(parent.height - y, sheetColumn.implicitHeight) : 300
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
                id: sheetColumn
                spacing: 0

                // The navigation bar: the title inline and Done.
                Item {
                    implicitHeight: Math.max(48, done.implicitHeight + 8)
                    Layout.fillWidth: true
                    Text {
                        anchors.centerIn: parent
                        text: field.title
                        textFormat: Text.PlainText
                        font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
                        color: ZaveStyle.ink
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    MechanicalButtonStyle {
                        id: done
                        objectName: field.identifier + ".done"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Done"
                        compact: true
                        onClicked: choiceSheet.close()
                    }
                }

                ColumnLayout {
                    objectName: field.identifier + ".choices"
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Accessible.role: Accessible.List
                    Accessible.name: field.title
                    Repeater {
                        model: field.model ? field.model.length : 0
                        T.AbstractButton {
                            id: row
                            required property int index
                            readonly property bool selected: index === field.currentIndex
                            ZaveFocusRing { cornerRadius: 6 }
                            objectName: field.identifier + ".choice." + index
                            Layout.fillWidth: true
                            implicitHeight: 44
                            Accessible.role: Accessible.ListItem
                            Accessible.name: field.model[index]
                            Accessible.selected: selected
                            onClicked: field.activated(index)
                            background: Rectangle {
                                color: "transparent"
                                Rectangle {
                                    visible: row.index > 0
                                    width: parent.width
                                    height: 1
                                    color: ZaveStyle.rule
                                }
                            }
                            contentItem: RowLayout {
                                spacing: 8
                                Text {
                                    text: field.model[row.index]
                                    textFormat: Text.PlainText
                                    font: ZaveStyle.bodyFont(-1, true)
                                    color: ZaveStyle.ink
                                    Layout.fillWidth: true
                                }
                                ZaveSymbol {
                                    objectName: "checkmark"
                                    visible: row.selected
                                    name: "checkmark"
                                    size: 15
                                    color: ZaveStyle.actionTint
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
