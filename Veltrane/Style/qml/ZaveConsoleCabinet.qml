import QtQuick
import Veltrane.Style

// The two wooden cheeks at the left and right edges of a console window; the middle stays
// empty. Both cheeks shade the same way (not mirrored).
Item {
    id: cabinet

    component Cheek: Rectangle {
        width: 7
        height: cabinet.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: ZaveStyle.isCream ? Qt.rgba(0.66, 0.57, 0.41, 1) : Qt.rgba(0.22, 0.14, 0.09, 1) }
            GradientStop { position: ZaveStyle.isCream ? 1 : 0.5; color: ZaveStyle.isCream ? Qt.rgba(0.83, 0.76, 0.61, 1) : Qt.rgba(0.42, 0.28, 0.16, 1) }
            GradientStop { position: 1; color: ZaveStyle.isCream ? Qt.rgba(0.83, 0.76, 0.61, 1) : Qt.rgba(0.25, 0.16, 0.10, 1) }
        }
    }

    Cheek { objectName: "leadingCheek"; anchors.left: parent.left }
    Cheek { objectName: "trailingCheek"; anchors.right: parent.right }
}
