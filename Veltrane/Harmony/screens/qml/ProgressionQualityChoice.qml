import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens

// The field for a chord quality: "Quality" and the quality's name; a tap opens a sheet of the
// twenty qualities. Picking a row, the current one too, emits `picked(index)` and closes the
// sheet; Cancel closes it without a choice.
T.AbstractButton {
    id: field
    ZaveFocusRing { cornerRadius: 6 }
    property int quality: 0
    property var titles: []
    readonly property alias showsChoices: sheet.visible
    signal picked(int index)

    objectName: "progression.qualityPicker"
    font: ZaveStyle.controlFont(Font.DemiBold, true)
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, implicitContentHeight + 8)
    Layout.fillWidth: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: "Quality, " + (titles[quality] || "")
    onClicked: sheet.open()

    contentItem: RowLayout {
        spacing: 5
        Text {
            text: "Quality"
            textFormat: Text.PlainText
            font: field.font
            color: ZaveStyle.mutedText
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        Text {
            objectName: "selectedTitle"
            text: field.titles[field.quality] || ""
            textFormat: Text.PlainText
            font: field.font
            color: ZaveStyle.goldText
        }
        ZaveSymbol { name: "chevron.down"; size: 10; color: ZaveStyle.goldText }
    }
    background: Item {
        ZaveEquipmentSurface { anchors.fill: parent; base: ZaveStyle.controlFace; cornerRadius: 6 }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: ZaveStyle.rule
        }
    }

    ZaveSheet {
        id: sheet
        title: "Chord quality"
        cancelName: "progression.qualityPicker.cancel"
        cancelText: "Cancel"
        Flickable {
            implicitHeight: Math.min(460, rows.implicitHeight + 32)
            contentHeight: rows.implicitHeight + 32
            clip: true
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            ColumnLayout {
                id: rows
                objectName: "progression.qualityPicker.choices"
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 6
                Repeater {
                    model: field.titles.length
                    ZaveChoiceTile {
                        required property int index
                        objectName: "progression.qualityPicker.choice." + index
                        title: field.titles[index]
                        active: index === field.quality
                        Accessible.name: title
                        Accessible.selected: active
                        Layout.fillWidth: true
                        onClicked: {
                            field.picked(index)
                            sheet.close()
                        }
                    }
                }
            }
        }
    }
}
