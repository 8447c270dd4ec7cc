import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.Teacher

// The app-mode switch "I teach lessons" and its caption; locked while a lesson records.
ColumnLayout {
    id: control
    property QtObject session
    spacing: 6
    Layout.fillWidth: true

    TeacherWorkspaceModel {
        id: mode
        session: control.session
    }

    T.Switch {
        id: toggle
        objectName: "experience.teacherMode"
        text: "I teach lessons"
        checked: mode.teacherMode
        enabled: !mode.modeLocked
        onToggled: mode.teacherMode = checked
        font: ZaveStyle.control
        padding: 6
        spacing: 12
        opacity: enabled ? 1 : 0.45
        implicitWidth: implicitContentWidth + implicitIndicatorWidth + spacing + leftPadding + rightPadding
        implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        Accessible.name: text
        ZaveFocusRing { cornerRadius: 6 }
        indicator: Rectangle {
            implicitWidth: 50
            implicitHeight: 28
            x: toggle.width - width - toggle.rightPadding
            y: (toggle.height - height) / 2
            radius: height / 2
            color: toggle.checked ? ZaveStyle.actionTint : ZaveStyle.inputFace
            border.width: toggle.checked ? 0 : 1
            border.color: ZaveStyle.mutedText
            Rectangle {
                width: parent.height - 6
                height: width
                radius: width / 2
                x: 3 + toggle.visualPosition * (parent.width - width - 6)
                y: 3
                color: ZaveStyle.onDark
                border.width: toggle.checked ? 0 : 1
                border.color: ZaveStyle.mutedText
            }
        }
        contentItem: Text {
            rightPadding: toggle.indicator.width + toggle.spacing
            text: toggle.text
            textFormat: Text.PlainText
            font: toggle.font
            color: ZaveStyle.ink
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }
    Text {
        objectName: "teacher.modeCaption"
        text: mode.modeCaption
        textFormat: Text.PlainText
        font: ZaveStyle.textStyleFont("caption")
        color: ZaveStyle.mutedText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
