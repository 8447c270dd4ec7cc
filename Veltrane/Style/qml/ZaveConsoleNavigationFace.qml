import QtQuick
import Veltrane.Style

// The face behind a selectable navigation button on the consoles: a warm lit gradient with a
// gold edge when selected (green on Cream), the panel-to-page gradient with a hairline
// otherwise. It is inset 3 points at the sides and 2 at the ends of the area it is placed in,
// and made only while a console theme is on.
Item {
    id: face
    property bool selected: false
    enabled: false

    Loader {
        active: ZaveStyle.isConsole
        sourceComponent: Rectangle {
            objectName: "navigationFace"
            x: 3
            y: 2
            width: face.width - 6
            height: face.height - 4
            radius: 6
            border.width: 1
            border.color: face.selected ? ZaveStyle.gold : ZaveStyle.rule
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: !face.selected ? ZaveStyle.panelFace
                         : ZaveStyle.isCream ? Qt.rgba(0.22, 0.43, 0.37, 1) : Qt.rgba(0.46, 0.28, 0.10, 1)
                }
                GradientStop {
                    position: 1
                    color: !face.selected ? ZaveStyle.pageFace
                         : ZaveStyle.isCream ? Qt.rgba(0.12, 0.28, 0.24, 1) : Qt.rgba(0.22, 0.13, 0.06, 1)
                }
            }
        }
    }
}
