import QtQuick
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.DrumsScreens

// The selected measure as drum lanes by steps: the beat ruler with each beat's subdivision
// keys, then one row of steps per lane. A click paints a step with the palette's tool, a drag
// paints (or, from a step that held the tool, erases) along the lane, and a held or
// right-clicked step opens its menu of articulations. From the keyboard the grid is one stop:
// arrows move the selected step, Space paints it, 1–8 choose the palette's tools and the menu
// key (or Shift+F10) opens the step's menu. Only the steps that change redraw: the sounding
// step is one number every step compares with.
FocusScope {
    id: grid
    required property ZaveRhythmGridModel grid
    property bool showsCountGuide: true
    // The palette's tools in order, for the number keys.
    property var tools: []

    // The grid's labels grow with the text size, and its rows, ruler and label column with them.
    readonly property font laneFont: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
    readonly property real textScale: Math.max(1, laneMetrics.height / standardMetrics.height)
    readonly property int labelWidth: Math.round(40 * textScale)
    readonly property int rowHeight: Math.round(36 * textScale)
    readonly property int rulerHeight: Math.round(48 * textScale)
    readonly property int laneCount: grid.grid.laneIDs.length
    readonly property int beatCount: grid.grid.beats.length
    readonly property int cellCount: grid.grid.cellCount
    readonly property real duration: Math.max(grid.grid.durationTicks, 1)
    readonly property real contentWidth: Math.max(width, beatCount * Math.round(56 * textScale) + labelWidth)
    readonly property real stepArea: Math.max(contentWidth - labelWidth, 1)
    readonly property real countHeight: showsCountGuide ? Math.round(16 * textScale) : 0
    // The step the menu is open for.
    property int menuStep: -1

    objectName: "rhythm.grid"
    implicitWidth: 320
    implicitHeight: grid.grid.available ? laneCount * (rowHeight + 4) + rulerHeight + countHeight : notice.implicitHeight

    FontMetrics { id: laneMetrics; font: grid.laneFont }
    FontMetrics { id: standardMetrics; font: ZaveStyle.system(11, Font.DemiBold) }
    activeFocusOnTab: true
    Accessible.role: Accessible.Table
    Accessible.name: grid.grid.accessibleName

    function laneTop(lane) {
        return rulerHeight + 4 + lane * (rowHeight + 4) + (lane > 0 ? countHeight : 0)
    }
    function stepTop(lane) { return laneTop(lane) + (lane === 0 ? countHeight : 0) }
    function cellX(startTick) { return startTick / duration * stepArea + labelWidth }
    function cellWidth(startTick, endTick) { return (endTick - startTick) / duration * stepArea }

    // The step under a point of the content, or -1.
    function stepAt(x, y) {
        if (cellCount === 0)
            return -1
        let lane = -1
        for (let l = 0; l < laneCount; ++l) {
            const top = stepTop(l)
            if (y >= top - 2 && y < top + rowHeight + 2)
                lane = l
        }
        if (lane < 0 || x < labelWidth)
            return -1
        const tick = (x - labelWidth) / stepArea * duration
        for (let c = 0; c < cellCount; ++c) {
            if (tick < grid.grid.steps.value(c, "endTick"))
                return lane * cellCount + c
        }
        return -1
    }
    function openMenu(step, item) {
        if (step < 0)
            return
        menuStep = step
        menuModel.values = grid.grid.menuItems(step)
        stepMenu.parent = item ? item : grid
        stepMenu.popup(item ? item : grid, 0, item ? item.height : 0)
    }
    function stepItem(step) { return steps.itemAt(step) }

    Keys.onPressed: (event) => {
        const mod = event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
        if (event.key === Qt.Key_Left && mod === 0) grid.grid.moveCursor(0, -1)
        else if (event.key === Qt.Key_Right && mod === 0) grid.grid.moveCursor(0, 1)
        else if (event.key === Qt.Key_Up && mod === 0) grid.grid.moveCursor(-1, 0)
        else if (event.key === Qt.Key_Down && mod === 0) grid.grid.moveCursor(1, 0)
        else if (event.key === Qt.Key_Space && mod === 0) {
            if (grid.grid.cursor < 0)
                grid.grid.moveCursor(0, 0)
            grid.grid.paint(grid.grid.cursor)
        } else if (event.key >= Qt.Key_1 && event.key <= Qt.Key_9 && mod === 0)
            grid.grid.chooseToolNumber(grid.tools, event.key - Qt.Key_0)
        else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && mod === Qt.ShiftModifier))
            openMenu(grid.grid.cursor, stepItem(grid.grid.cursor))
        else
            return
        event.accepted = true
    }

    ServiceNotice {
        id: notice
        objectName: "rhythm.gridUnavailable"
        visible: !grid.grid.available
        width: grid.width
        title: "Measure unavailable"
        detail: "The timeline did not pass validation."
    }

    Flickable {
        id: scroller
        objectName: "rhythm.gridScroller"
        visible: grid.grid.available
        anchors.fill: parent
        contentWidth: grid.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        T.ScrollBar.horizontal: ZaveScrollBar { policy: grid.contentWidth > grid.width ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded }

        Item {
            id: content
            width: grid.contentWidth
            height: scroller.height

            // The ruler: "Beat", then per beat its number and the keys 8, 3 and 16.
            Text {
                x: 0
                width: grid.labelWidth
                height: grid.rulerHeight
                verticalAlignment: Text.AlignVCenter
                text: "Beat"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
                color: RhythmColours.mutedText
                Accessible.ignored: true
            }
            Repeater {
                model: grid.grid.beats
                delegate: Item {
                    id: beat
                    required property int index
                    required property var modelData
                    readonly property bool sounding: grid.grid.soundingPulse === index
                    readonly property real share: grid.stepArea / Math.max(grid.beatCount, 1)
                    x: grid.labelWidth + index * share
                    width: share
                    height: grid.rulerHeight
                    Text {
                        objectName: "rhythm.beatNumber." + beat.index
                        y: 1
                        width: parent.width
                        height: Math.round(16 * grid.textScale)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: beat.index + 1
                        font.family: ZaveStyle.serifFamily
                        font.pixelSize: Math.round(14 * grid.textScale)
                        font.weight: Font.DemiBold
                        color: beat.sounding ? RhythmColours.goldText : RhythmColours.cream
                        Accessible.ignored: true
                    }
                    Row {
                        x: 1
                        y: Math.round(19 * grid.textScale)
                        width: parent.width - 2
                        spacing: 2
                        Repeater {
                            model: [2, 3, 4]
                            delegate: SubdivisionKey {
                                required property int modelData
                                width: (beat.width - 2 - 4) / 3
                                pulse: beat.index
                                count: modelData
                                current: beat.modelData === modelData
                                onClicked: grid.grid.setBeatSubdivisions(beat.index, modelData)
                            }
                        }
                    }
                    Rectangle {
                        objectName: "rhythm.beatBar." + beat.index
                        visible: beat.sounding
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: RhythmColours.gold
                    }
                }
            }

            // Lane titles.
            Repeater {
                model: grid.grid.laneTitles
                delegate: Text {
                    required property int index
                    required property string modelData
                    x: 0
                    y: grid.stepTop(index)
                    width: grid.labelWidth - 3
                    height: grid.rowHeight
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    font: grid.laneFont
                    color: RhythmColours.mutedText
                    Accessible.ignored: true
                }
            }

            // The count strip over the first lane.
            Repeater {
                model: grid.showsCountGuide ? grid.grid.counts : []
                delegate: Rectangle {
                    required property int index
                    required property string modelData
                    readonly property int startTick: grid.grid.steps.value(index, "startTick")
                    readonly property int endTick: grid.grid.steps.value(index, "endTick")
                    readonly property bool sounding: grid.grid.soundingTick === startTick
                    readonly property bool first: grid.grid.steps.value(index, "subdivision") === 0
                    objectName: "rhythm.count." + index
                    x: grid.cellX(startTick)
                    y: grid.laneTop(0)
                    width: grid.cellWidth(startTick, endTick)
                    height: grid.countHeight
                    color: sounding ? RhythmColours.gold : "transparent"
                    Accessible.ignored: true
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font.family: ZaveStyle.monoFamily
                        font.pixelSize: Math.round(10 * grid.textScale)
                        font.bold: parent.first
                        fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
                        minimumPixelSize: 6
                        color: parent.sounding ? RhythmColours.darkInk : (parent.first ? RhythmColours.goldText : RhythmColours.mutedText)
                    }
                }
            }

            // The steps, lane by lane: each lane drawn as one, each step an item of its own.
            Repeater {
                model: grid.laneCount
                delegate: ZaveRhythmStepsDrawing {
                    required property int index
                    objectName: "rhythm.stepsDrawing." + index
                    y: grid.stepTop(index) - ringMargin
                    width: content.width
                    height: grid.rowHeight + 2 * ringMargin
                    gridModel: grid.grid
                    lane: index
                    labelWidth: grid.labelWidth
                    rowHeight: grid.rowHeight
                    showsCursor: grid.activeFocus
                    raised: RhythmColours.raised
                    teal: RhythmColours.teal
                    brick: RhythmColours.brick
                    gold: RhythmColours.gold
                    sage: RhythmColours.sage
                    muted: RhythmColours.muted
                    cream: RhythmColours.cream
                    rule: ZaveStyle.rule
                    focusRing: ZaveStyle.focusRing
                }
            }
            Repeater {
                id: steps
                model: grid.grid.steps
                delegate: RhythmStep {
                    required property int index
                    required property int laneIndex
                    required property int startTick
                    required property int endTick
                    readonly property real cellW: grid.cellWidth(startTick, endTick)
                    stepIndex: index
                    stepWidth: Math.max(cellW - 2, 1)
                    x: grid.cellX(startTick) + (cellW - width) / 2
                    y: grid.stepTop(laneIndex)
                    height: grid.rowHeight
                    sounding: grid.grid.soundingTick === startTick
                    cursor: grid.activeFocus && grid.grid.cursor === index
                }
            }

            // One pointer area over every step, so a drag crosses from step to step.
            MouseArea {
                id: painter
                objectName: "rhythm.gridPainter"
                x: grid.labelWidth
                y: grid.rulerHeight
                width: content.width - grid.labelWidth
                height: content.height - grid.rulerHeight
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                preventStealing: true
                property int first: -1
                property int last: -1
                property bool erase: false
                property bool dragged: false
                property bool held: false

                function stepHere(mouse) { return grid.stepAt(mouse.x + x, mouse.y + y) }

                onPressed: (mouse) => {
                    first = stepHere(mouse)
                    last = first
                    dragged = false
                    held = false
                    if (first < 0) {
                        mouse.accepted = false
                        return
                    }
                    // The keys then move from the pressed step.
                    grid.forceActiveFocus(Qt.MouseFocusReason)
                    if (mouse.button === Qt.RightButton) {
                        held = true
                        grid.openMenu(first, grid.stepItem(first))
                        return
                    }
                    erase = grid.grid.holdsTool(first)
                }
                onPositionChanged: (mouse) => {
                    if (held || first < 0)
                        return
                    const here = stepHere(mouse)
                    // The drag stays in the lane it started in.
                    if (here < 0 || here === last || Math.floor(here / grid.cellCount) !== Math.floor(first / grid.cellCount))
                        return
                    if (!dragged) {
                        dragged = true
                        grid.grid.paint(first)
                    }
                    last = here
                    grid.grid.dragPaint(here, erase)
                }
                onPressAndHold: (mouse) => {
                    if (dragged || first < 0 || mouse.button !== Qt.LeftButton)
                        return
                    held = true
                    grid.openMenu(first, grid.stepItem(first))
                }
                onReleased: (mouse) => {
                    if (!held && !dragged && first >= 0 && mouse.button === Qt.LeftButton && stepHere(mouse) === first)
                        grid.grid.paint(first)
                    first = -1
                }
            }
        }
    }

    QtObject {
        id: menuModel
        property var values: []
    }

    ZaveMenu {
        id: stepMenu
        objectName: "rhythm.stepMenu"
        Instantiator {
            model: menuModel.values
            delegate: ZaveMenuItem {
                required property var modelData
                objectName: "rhythm.stepMenu." + (modelData.articulation === "" ? "clear" : modelData.articulation)
                text: modelData.title
                onTriggered: grid.grid.applyMenu(grid.menuStep, modelData.articulation)
            }
            onObjectAdded: (index, object) => stepMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => stepMenu.removeItem(object)
        }
        onClosed: grid.forceActiveFocus()
    }

    component SubdivisionKey: T.AbstractButton {
        id: key
        property int pulse
        property int count
        property bool current
        objectName: "rhythm.beat." + pulse + ".division." + count
        implicitHeight: Math.round(28 * grid.textScale)
        height: implicitHeight
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Beat " + (pulse + 1) + ", " + (count === 2 ? "eighths" : count === 3 ? "triplets" : "sixteenths")
        Accessible.checkable: true
        Accessible.checked: current
        contentItem: Text {
            text: key.count === 2 ? "8" : key.count === 3 ? "3" : "16"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: ZaveStyle.textStyleFont("caption2", Font.DemiBold, true)
            fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 8
            color: key.current ? RhythmColours.goldText : RhythmColours.mutedText
        }
        background: Rectangle {
            radius: 3
            color: key.current ? RhythmColours.faded(RhythmColours.gold, 0.12) : RhythmColours.faded(RhythmColours.raised, 0.5)
            border.width: 1
            border.color: key.current ? RhythmColours.faded(RhythmColours.gold, 0.5) : ZaveStyle.rule
            ZaveFocusRing { target: key; cornerRadius: 3 }
        }
    }
}
