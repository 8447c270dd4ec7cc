import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The strip above the grid: which measure the grid edits (opens the measure chooser), add a
// measure, a new pattern, the count guide, the click, and the rhythm options. One row when it
// fits; else Count and Click go to a second row. In teacher mode at compact height, where the
// screen's header row hides, the one row ends with the groove lesson bookmark.
GridLayout {
    id: toolbar
    required property ZaveRhythmModel rhythm
    signal chooseMeasure()
    signal newPattern()
    signal grooveSettings()
    signal removeLast()
    signal help()
    signal lessonPreview()

    objectName: "rhythm.toolbar"
    rowSpacing: 4
    columnSpacing: 4
    Layout.fillWidth: true
    readonly property bool compactHeight: Window.height > 0 && Window.height < 480
    readonly property bool offersBookmark: compactHeight && rhythm.teacherMode
    readonly property real oneRowWidth: chooser.implicitWidth + addButton.implicitWidth + newButton.implicitWidth
                                        + countButton.implicitWidth + clickButton.implicitWidth + optionsButton.implicitWidth + 5 * 4
                                        + (offersBookmark ? bookmarkLoader.implicitWidth + 4 : 0)
    readonly property bool oneRow: parent ? oneRowWidth <= parent.width : true

    RhythmControlButton {
        id: chooser
        objectName: "rhythm.measureChooser"
        Layout.row: 0
        Layout.column: 0
        active: true
        Accessible.name: "Selected measure " + toolbar.rhythm.selectedMeasureNumber + " of " + toolbar.rhythm.measureCount
        readonly property string accessibleValue: "Sounding: " + toolbar.rhythm.soundingMeasureLabel
        onClicked: toolbar.chooseMeasure()
        contentItem: RowLayout {
            spacing: 3
            Text {
                objectName: "measureText"
                text: toolbar.rhythm.selectedMeasureNumber + "/" + toolbar.rhythm.measureCount
                textFormat: Text.PlainText
                font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("caption", Font.DemiBold, true), {})
                color: chooser.foreground
            }
            ZaveSymbol { name: "chevron.down"; size: 9; color: chooser.foreground }
        }
    }
    RhythmControlButton {
        id: addButton
        objectName: "rhythm.addMeasure"
        Layout.row: 0
        Layout.column: 1
        glyph: "plus"
        enabled: toolbar.rhythm.measureCount < 32
        Accessible.name: "Add measure"
        onClicked: toolbar.rhythm.addMeasure()
    }
    RhythmControlButton {
        id: newButton
        objectName: "rhythm.newPattern"
        Layout.row: 0
        Layout.column: 2
        Accessible.name: "New drum pattern"
        onClicked: toolbar.newPattern()
        contentItem: Column {
            spacing: 0
            Repeater {
                model: ["New", "pattern"]
                Text {
                    required property string modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                    color: newButton.foreground
                }
            }
        }
    }
    RhythmControlButton {
        id: optionsButton
        objectName: "rhythm.options"
        Layout.row: 0
        Layout.column: toolbar.oneRow ? 5 : 3
        glyph: "ellipsis"
        Accessible.name: "Rhythm options"
        onClicked: {
            if (!menu)
                menu = optionsMenu.createObject(optionsButton)
            menu.popup(optionsButton, 0, optionsButton.height)
        }
        // The menu is made when first opened, and then kept.
        property QtObject menu: null
        Component {
            id: optionsMenu
            ZaveMenu {
                objectName: "rhythm.optionsMenu"
                ZaveMenuItem {
                    objectName: "rhythm.follow"
                    text: toolbar.rhythm.followsPlayback ? "Following playback" : "Follow playback"
                    checkable: false
                    checked: toolbar.rhythm.followsPlayback
                    onTriggered: toolbar.rhythm.toggleFollow()
                }
                ZaveMenuItem {
                    objectName: "rhythm.grooveSettings"
                    text: toolbar.rhythm.meterNumerator + "/" + toolbar.rhythm.meterDenominator + " · Groove & meter"
                    onTriggered: toolbar.grooveSettings()
                }
                T.MenuSeparator {
                    contentItem: Rectangle { implicitHeight: 1; color: ZaveStyle.rule }
                }
                ZaveMenuItem {
                    objectName: "rhythm.removeLast"
                    text: "Remove last measure"
                    enabled: toolbar.rhythm.measureCount >= 2
                    onTriggered: toolbar.removeLast()
                }
                ZaveMenuItem {
                    objectName: "rhythm.help"
                    text: "Rhythm help"
                    onTriggered: toolbar.help()
                }
            }
        }
    }
    RhythmControlButton {
        id: countButton
        objectName: "rhythm.count"
        Layout.row: toolbar.oneRow ? 0 : 1
        Layout.column: toolbar.oneRow ? 3 : 0
        glyph: "textformat.123"
        active: toolbar.rhythm.showsCountGuide
        Accessible.name: "Count"
        readonly property string accessibleValue: active ? "On" : "Off"
        Accessible.checkable: true
        Accessible.checked: active
        onClicked: toolbar.rhythm.showsCountGuide = !toolbar.rhythm.showsCountGuide
    }
    RhythmControlButton {
        id: clickButton
        objectName: "rhythm.click"
        Layout.row: toolbar.oneRow ? 0 : 1
        Layout.column: toolbar.oneRow ? 4 : 1
        active: toolbar.rhythm.clickEnabled
        Accessible.name: "Click, " + (active ? "on" : "off")
        Accessible.checkable: true
        Accessible.checked: active
        onClicked: toolbar.rhythm.toggleClick()
        contentItem: Column {
            spacing: 0
            Repeater {
                model: ["Click", clickButton.active ? "On" : "Off"]
                Text {
                    required property string modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                    color: clickButton.foreground
                }
            }
        }
    }
    // Made only while it is offered; never in the two-row arrangement.
    Loader {
        id: bookmarkLoader
        active: toolbar.offersBookmark
        visible: active && toolbar.oneRow
        Layout.row: 0
        Layout.column: 6
        sourceComponent: RhythmLessonBookmark { onClicked: toolbar.lessonPreview() }
    }
}
