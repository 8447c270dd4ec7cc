import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.TransportScreens
import Veltrane.TeacherScreens

// The teacher's students and lessons in a sheet of their own, for a rail that is not on the
// shell. It rises to half the window, where the page behind stays usable, and to nearly all
// of it; the grabber moves it between the two, and a pull down from half closes it.
// Made by the rail when first shown; the popup sits in an item so that it finds its window.
Item {
    id: host
    property QtObject session
    property bool shown: false
    signal dismissed()

    T.Popup {
        id: sheet
        readonly property QtObject session: host.session
        readonly property bool shown: host.shown
        // At the large height: the page behind is covered and waits.
        property bool large: false
        function dismissed() { host.dismissed() }

        parent: T.Overlay.overlay
        modal: large
        dim: large
        focus: true
        closePolicy: T.Popup.CloseOnEscape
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

            // The teacher workspace, made while the sheet is up; its "Done" closes the sheet.
            Loader {
                active: sheet.visible
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: TeacherWorkspace {
                    session: sheet.session
                    onDone: sheet.dismissed()
                }
            }
        }
    }
}
