import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The groove as drum-staff notation, drawn row by row by the drum library's notation renderer:
// every bar, each broken into as many rows as the width needs, on the cream card.
Item {
    id: preview
    property QtObject session

    objectName: "rhythm.lesson.staff"
    implicitHeight: staff.height
    implicitWidth: 320
    onWidthChanged: if (width > 0) staff.width = width

    ZaveGrooveStaffModel {
        id: staff
        session: preview.session
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: RhythmColours.cream
    }
    Column {
        width: preview.width
        spacing: 16
        Repeater {
            model: staff.rows
            delegate: ZaveStaffCanvas {
                required property var modelData
                objectName: "rhythm.staffRow." + modelData.bar + "." + modelData.lower
                model: staff
                bar: modelData.bar
                lower: modelData.lower
                upper: modelData.upper
                width: preview.width
                height: 184
                Accessible.role: Accessible.Graphic
                Accessible.name: modelData.label
            }
        }
    }
}
