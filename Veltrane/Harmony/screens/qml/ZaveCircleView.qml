import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.HarmonyScreens

// The circle of fifths: the twelve major keys in fifths order around the current key, the
// relative minors on demand, the keys a chosen relationship marks, key signatures and roman
// numerals, and a large key list. Choosing a key changes the harmony through the session.
ColumnLayout {
    id: circle
    property QtObject session
    // Embedded in the Harmony page (no page of its own, a caption in the header).
    property bool inline: false
    // The teacher's lesson bookmark, made by the host (it knows the teacher screens); it gets
    // `title`, `target` and `buttonTitle`.
    property Component lessonBookmark: null
    // A window as short as a phone held sideways.
    readonly property bool landscape: Window.height > 0 && Window.height < 480
    readonly property ZaveCircleModel model: circleModel
    // The width the circle is given: its holder's, so the height never waits on its own layout.
    readonly property real availableWidth: parent ? parent.width : 0
    readonly property real diagramHeight: landscape ? 244
                                                    : availableWidth > 0 ? Math.min(availableWidth, circleModel.showsMinors ? 360 : 300)
                                                                         : 300

    readonly property color keyText: ZaveStyle.palette(Qt.color("#EAD9BB"), 0xEEE4CD, 0x302D26)
    readonly property color keyFace: ZaveStyle.palette(Qt.color("#151917"), 0x242523, 0xE5DDC9)
    readonly property color currentFace: ZaveStyle.palette(Qt.color("#CB5227"), 0xC35D36, 0xB35130)
    readonly property color minorColour: ZaveStyle.palette(Qt.color("#638F82"), 0x789585, 0x64887C)
    readonly property color markedColour: ZaveStyle.palette(Qt.color("#DC9C2F"), 0xDDA94E, 0xBE842B)
    readonly property color mutedColour: ZaveStyle.palette(Qt.color("#9FA996"), 0xBDB69F, 0x67604F)

    objectName: "circle.view"
    spacing: 10
    Layout.fillWidth: true

    ZaveCircleModel {
        id: circleModel
        session: circle.session
    }

    // ---- Header ----
    RowLayout {
        spacing: 7
        Layout.fillWidth: true
        ZaveLessonBookmarkSlot {
            objectName: "circle.lessonBookmark"
            bookmark: circle.lessonBookmark
            title: "Circle of fifths"
            target: circleModel.teacherTargetValue
            buttonTitle: "Circle\n→ lesson"
        }
        Text {
            visible: circle.inline
            text: circleModel.showsMinors ? (circle.landscape ? "Major circle · Minor keys alongside" : "Major · outer / Minor · inner")
                                          : "Choose a key"
            objectName: "circle.caption"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption", -1, true)
            color: circle.mutedColour
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item {
            visible: !circle.inline
            Layout.fillWidth: true
        }
        T.AbstractButton {
            id: highlights
            objectName: "circle.relationship"
            implicitWidth: circle.inline ? 44 : highlightRow.implicitWidth + 12
            implicitHeight: Math.max(44, highlightRow.implicitHeight)
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Circle highlights, " + circleModel.relationLabel
            onClicked: {
                if (!menu)
                    menu = highlightMenu.createObject(highlights)
                menu.popup(highlights, 0, height)
            }
            // The menu is made when first opened, and then kept.
            property QtObject menu: null
            background: Item {}
            ZaveFocusRing { cornerRadius: 6 }
            contentItem: RowLayout {
                id: highlightRow
                spacing: 6
                Text {
                    visible: !circle.inline
                    text: circleModel.relationLabel
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold, true)
                    color: ZaveStyle.actionTint
                }
                ZaveSymbol {
                    name: "slider.horizontal.3"
                    size: 17
                    color: ZaveStyle.actionTint
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: circle.inline
                }
            }
            Component {
                id: highlightMenu
                ZaveMenu {
                    objectName: "circle.relationship.menu"
                    Repeater {
                        model: circleModel.relationTitles
                        delegate: ZaveMenuItem {
                            required property int index
                            required property string modelData
                            objectName: "circle.relationship." + index
                            text: modelData
                            checkable: true
                            checked: circleModel.relation === index
                            onTriggered: circleModel.chooseRelation(index)
                        }
                    }
                    ZaveMenuSeparator {}
                    ZaveMenuItem {
                        objectName: "circle.keyList"
                        text: circleModel.showsKeyList ? "Show circle" : "Show large key list"
                        onTriggered: circleModel.toggleKeyList()
                    }
                    ZaveMenuItem {
                        objectName: "circle.minorRing"
                        text: circleModel.minorRing ? "Hide minor ring" : "Show minor ring"
                        onTriggered: circleModel.toggleMinorRing()
                    }
                    ZaveMenuItem {
                        objectName: "circle.keySignatures"
                        text: circleModel.keySignatures ? "Hide key signatures" : "Show key signatures"
                        onTriggered: circleModel.toggleKeySignatures()
                    }
                }
            }
        }
        ZaveHelpButton {
            objectName: "circle.help"
            title: "Circle of fifths"
            detail: "Each step clockwise moves by a fifth. Select a key to change Harmony. The settings menu can highlight relatives, adjacent fifths, scale tones or intervals. Show the minor ring or key signatures in the same menu. The circle keeps its layout at every text size. The whole diagram fits the screen without sideways scrolling. Choose Show large key list for larger, wrapping key controls."
        }
    }

    // ---- Interval, made while it shows ----
    Loader {
        active: circleModel.relation === 3
        visible: active
        Layout.fillWidth: true
        sourceComponent: RowLayout {
            spacing: 8
            Text {
                objectName: "circle.interval.label"
                text: circleModel.interval + " semitones"
                textFormat: Text.PlainText
                font: ZaveStyle.bodyFont(-1, true)
                color: ZaveStyle.ink
                Layout.fillWidth: true
            }
            ZaveStepper {
                objectName: "circle.interval"
                from: 0
                to: 12
                value: circleModel.interval
                Accessible.name: circleModel.interval + " semitones"
                onValueModified: circleModel.chooseInterval(value)
            }
        }
    }

    // ---- Relative pair ----
    Text {
        objectName: "circle.relativePair"
        visible: circleModel.relation === 1
        text: circleModel.relativePairLabel
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("headline", Font.DemiBold, true)
        color: ZaveStyle.goldText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // ---- Large key list ----
    ColumnLayout {
        visible: circleModel.showsKeyList
        spacing: 6
        Layout.fillWidth: true
        Text {
            objectName: "circle.keyList.title"
            text: circleModel.keyName + " · " + circleModel.paletteWord
            textFormat: Text.PlainText
            font: ZaveStyle.heading(24, "title1")
            color: ZaveStyle.ink
            Layout.fillWidth: true
        }
        GridLayout {
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            Layout.fillWidth: true
            Repeater {
                model: circleModel.showsKeyList ? circleModel.keys : []
                delegate: ColumnLayout {
                    required property var modelData
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    MechanicalButtonStyle {
                        objectName: "circle.major." + modelData.pc
                        text: [modelData.name, modelData.roman, modelData.signature].filter(s => s !== "").join("\n")
                        active: modelData.current || modelData.related
                        Accessible.name: modelData.accessibleName
                        Layout.fillWidth: true
                        onClicked: circleModel.chooseMajor(modelData.pc)
                    }
                    MechanicalButtonStyle {
                        visible: circleModel.showsMinors
                        objectName: "circle.minor." + modelData.minorPc
                        text: modelData.minorName
                        compact: true
                        active: modelData.minorCurrent || modelData.minorMarked
                        Accessible.name: modelData.minorAccessibleName
                        Layout.fillWidth: true
                        onClicked: circleModel.chooseMinorOf(modelData.pc)
                    }
                }
            }
        }
    }

    // ---- The circle ----
    Item {
        id: circleRow
        visible: !circleModel.showsKeyList
        implicitHeight: Math.max(circle.diagramHeight, minorList.visible ? minorList.implicitHeight : 0)
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight

        Item {
            id: diagramHolder
            objectName: "circle.diagram"
            Accessible.role: Accessible.Grouping
            Accessible.name: "Circle of fifths"
            width: circle.landscape ? circle.diagramHeight : circleRow.width
            height: circle.diagramHeight

            ZaveCircleDiagram {
                id: diagram
                anchors.fill: parent
                side: circle.diagramHeight
                showsInnerRing: circleModel.showsMinors && !circle.landscape
                ringColor: ZaveStyle.rule
                innerRingColor: Qt.rgba(circle.minorColour.r, circle.minorColour.g, circle.minorColour.b, 0.55)
            }
            ZaveConsolePanelFace {
                objectName: "circle.middle"
                width: 88
                height: 72
                x: diagram.centre.x - width / 2
                y: diagram.centre.y - height / 2
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        objectName: "circle.middle.key"
                        text: circleModel.keyName
                        textFormat: Text.PlainText
                        font: ZaveStyle.system(24, Font.DemiBold)
                        color: ZaveStyle.ink
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: circleModel.paletteWord
                        textFormat: Text.PlainText
                        font: ZaveStyle.system(12, Font.DemiBold)
                        color: circle.mutedColour
                    }
                }
            }
            // Twelve keys that stay: a new key changes their bindings, not the keys themselves.
            Repeater {
                model: 12
                delegate: CircleKey {
                    required property int index
                    readonly property var modelData: circleModel.keys[index]
                    readonly property point at: diagram.width, diagram.side, diagram.keyCentre(index, false)
                    objectName: "circle.major." + modelData.pc
                    x: at.x - 22
                    y: at.y - 22
                    lines: [modelData.name, modelData.roman, modelData.signature]
                    fontSize: 15
                    face: modelData.current ? circle.currentFace : circle.keyFace
                    outline: modelData.related ? circle.markedColour : ZaveStyle.rule
                    outlineWidth: modelData.related ? 2 : 1
                    textColour: circle.keyText
                    Accessible.name: modelData.accessibleName
                    onClicked: circleModel.chooseMajor(modelData.pc)
                }
            }
            Repeater {
                model: circleModel.showsMinors && !circle.landscape ? 12 : 0
                delegate: CircleKey {
                    required property int index
                    readonly property var modelData: circleModel.keys[index]
                    readonly property point at: diagram.width, diagram.side, diagram.keyCentre(index, true)
                    objectName: "circle.minor." + modelData.minorPc
                    x: at.x - 22
                    y: at.y - 22
                    lines: [modelData.minorName]
                    fontSize: 13
                    face: modelData.minorCurrent ? circle.minorColour : circle.keyFace
                    outline: modelData.minorMarked ? circle.markedColour
                                                   : Qt.rgba(circle.minorColour.r, circle.minorColour.g, circle.minorColour.b, 0.65)
                    outlineWidth: modelData.minorMarked ? 2 : 1
                    textColour: circle.keyText
                    Accessible.name: modelData.minorAccessibleName
                    onClicked: circleModel.chooseMinorOf(modelData.pc)
                }
            }
        }

        // Relative minors beside the circle, in landscape.
        ColumnLayout {
            id: minorList
            visible: circle.landscape && circleModel.showsMinors
            spacing: 6
            x: diagramHolder.width + 16
            width: Math.max(200, Math.min(320, circleRow.width - x))
            Text {
                text: "Relative minor keys"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption", -1, true)
                color: circle.mutedColour
            }
            GridLayout {
                columns: 4
                rowSpacing: 6
                columnSpacing: 6
                Layout.fillWidth: true
                Repeater {
                    model: circle.landscape && circleModel.showsMinors ? circleModel.keys : []
                    delegate: MechanicalButtonStyle {
                        required property var modelData
                        objectName: "circle.minor." + modelData.minorPc
                        text: modelData.minorName
                        compact: true
                        active: modelData.minorCurrent
                        Accessible.name: modelData.minorAccessibleName
                        Layout.fillWidth: true
                        onClicked: circleModel.chooseMinor(modelData.minorPc)
                    }
                }
            }
        }
    }

    Text {
        objectName: "circle.adjacent"
        text: circleModel.adjacentCaption
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption", -1, true)
        color: circle.mutedColour
        Layout.fillWidth: true
    }
}
