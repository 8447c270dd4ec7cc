import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A hairline between groups of a themed menu.
T.MenuSeparator {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 2
    topPadding: 5
    bottomPadding: 5
    contentItem: Rectangle {
        implicitWidth: 180
        implicitHeight: 1
        color: ZaveStyle.rule
    }
}
