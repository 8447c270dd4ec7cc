import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The kit selector (names the kit that sounds, opens the chooser) and the lanes button. Side by
// side, or stacked at the accessibility text sizes.
GridLayout {
    id: row
    required property ZaveRhythmModel rhythm
    property bool showsExtraLanes: false
    signal chooseKit()
    signal toggleLanes()
    readonly property bool stacked: ZaveStyleResolver.textSizeAtLeast(ZaveStyle.textSize, "accessibility1")

    objectName: "rhythm.kitRow"
    columns: stacked ? 1 : 3
    columnSpacing: 10
    rowSpacing: 6
    Layout.fillWidth: true

    T.AbstractButton {
        id: selector
        objectName: "rhythm.kit"
        implicitHeight: Math.max(44, selectorRow.implicitHeight)
        implicitWidth: selectorRow.implicitWidth
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Accessible.role: Accessible.Button
        Accessible.name: "Drum kit, " + row.rhythm.activeKitName
        onClicked: row.chooseKit()
        contentItem: RowLayout {
            id: selectorRow
            spacing: 6
            Text {
                objectName: "rhythm.kitName"
                text: row.rhythm.activeKitName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ZaveStyle.controlFont(-1, true)
                color: RhythmColours.sage
                Layout.fillWidth: true
            }
            ZaveSymbol { name: "chevron.down"; size: 11; color: RhythmColours.sage }
        }
        background: Item { ZaveFocusRing { target: selector } }
    }
    Item { visible: !row.stacked; Layout.minimumWidth: 4; implicitWidth: 4 }
    T.AbstractButton {
        id: lanes
        objectName: "rhythm.moreDrums"
        text: row.showsExtraLanes ? "Hide unused lanes" : "Show all lanes"
        implicitWidth: lanesText.implicitWidth + 8
        implicitHeight: Math.max(44, lanesText.implicitHeight)
        Layout.alignment: Qt.AlignTop
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: row.toggleLanes()
        contentItem: Text {
            id: lanesText
            text: lanes.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            font: ZaveStyle.textStyleFont("caption", Font.DemiBold, true)
            color: ZaveStyle.actionTint
        }
        background: Item { ZaveFocusRing { target: lanes } }
    }
}
