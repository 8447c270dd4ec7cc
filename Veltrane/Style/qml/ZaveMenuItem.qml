import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// One row of a themed menu: a check mark column, then the title.
T.MenuItem {
    id: item
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    font: ZaveStyle.bodyFont(-1, true)
    Accessible.name: text
    Accessible.checked: checked

    contentItem: RowLayout {
        spacing: 6
        ZaveSymbol {
            objectName: "check"
            name: "checkmark"
            size: 14
            color: ZaveStyle.actionTint
            opacity: item.checked ? 1 : 0
            Layout.preferredWidth: 20
        }
        Text {
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.enabled ? ZaveStyle.ink : ZaveStyle.mutedText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    background: Rectangle {
        implicitWidth: 200
        radius: 6
        color: item.highlighted ? Qt.rgba(ZaveStyle.actionTint.r, ZaveStyle.actionTint.g, ZaveStyle.actionTint.b, 0.22)
                                : "transparent"
    }
}
