import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.Transport

// The teacher's students and lessons in a sheet of their own, for a rail that is not on the
// shell. It rises to half the window, where the page behind stays usable, and to nearly all
// of it; the grabber moves it between the two, and a pull down from half closes it.
Popup {
    id: sheet
    property QtObject session
    property bool shown: false
    // At the large height: the page behind is covered and waits.
    property bool large: false
    signal dismissed()

    parent: T.Overlay.overlay
    modal: large
    dim: large
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, 760) : 0
    height: parent ? (large ? parent.height - 24 : Math.round(parent.height / 2)) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    T.Overlay.modal: Rectangle { color: "#80000000" }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: {
        large = false
        if (shown)
            dismissed()
    }

    background: Rectangle {
        color: ConsoleColours.sheetBackground
        radius: 10
    }

    contentItem: ColumnLayout {
        objectName: "teacher.studentsSheet"
        spacing: 0

        Item {
            objectName: "teacher.studentsGrabber"
            implicitHeight: 18
            Layout.fillWidth: true
            Accessible.role: Accessible.Button
            Accessible.name: sheet.large ? "Show less" : "Show more"
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 5
                radius: 2.5
                color: ZaveStyle.rule
            }
            TapHandler { onTapped: sheet.large = !sheet.large }
            DragHandler {
                id: pull
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        return
                    const moved = pull.centroid.scenePosition.y - pull.centroid.scenePressPosition.y
                    if (moved < -40)
                        sheet.large = true
                    else if (moved > 40 && sheet.large)
                        sheet.large = false
                    else if (moved > 40)
                        sheet.dismissed()
                }
            }
        }

        Rectangle {
            color: ZaveStyle.panelFace
            // Taller when the largest text sizes wrap the title.
            implicitHeight: Math.max(48, barTitle.implicitHeight + 8, done.implicitHeight + 4)
            Layout.fillWidth: true
            TextMetrics {
                id: oneLine
                text: barTitle.text
                font: barTitle.font
            }
            Text {
                id: barTitle
                objectName: "teacher.studentsTitle"
                // Centred over the bar while it fits between "Done" and its mirror image; else
                // it takes all the room left of "Done" and wraps there.
                readonly property real centredRoom: parent.width - 2 * (done.width + 20)
                readonly property bool centred: oneLine.advanceWidth <= centredRoom
                x: centred ? (parent.width - width) / 2 : 16
                width: Math.max(0, centred ? centredRoom : done.x - 8 - 16)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Students & Lessons"
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
            }
            T.AbstractButton {
                id: done
                ZaveFocusRing { cornerRadius: 6 }
                objectName: "teacher.studentsDone"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: doneLabel.implicitWidth + 16
                implicitHeight: Math.max(44, doneLabel.implicitHeight)
                text: "Done"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: sheet.dismissed()
                contentItem: Text {
                    id: doneLabel
                    text: "Done"
                    textFormat: Text.PlainText
                    font: ZaveStyle.body
                    color: ZaveStyle.actionTint
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {}
            }
        }

        // The teacher workspace's place: until its screen comes with the teacher's tools, it
        // says so instead of standing empty.
        ZavePage {
            objectName: "teacher.workspace"
            Layout.fillWidth: true
            Layout.fillHeight: true
            ZaveUnavailableNotice {
                feature: "Students & Lessons"
            }
        }
    }
}
