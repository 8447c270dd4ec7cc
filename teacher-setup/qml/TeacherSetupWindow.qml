import QtQuick
import QtQuick.Window
import Veltrane.TeacherSetup

// The companion's main window: 640 wide, as tall as the guide needs, not resizable.
Window {
    id: window
    property Companion companion

    title: "Veltrane · Local AI"
    width: 640
    height: companion ? companion.windowHeight : 350
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    visible: true
    // Centred once on the screen it opens on; the guide then changes only its height.
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }

    TeacherSetupView {
        objectName: "teacherSetup"
        anchors.fill: parent
        companion: window.companion
    }
}
