import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// A 44-point stepper arrow of the lens: a plain key showing one symbol.
T.Button {
    id: arrow
    property string symbol
    implicitWidth: 44
    implicitHeight: 44
    background: Item { ZaveFocusRing { target: arrow } }
    contentItem: Item {
        ZaveSymbol {
            anchors.centerIn: parent
            name: arrow.symbol
            color: ZaveStyle.ink
            opacity: arrow.enabled ? 1 : 0.35
        }
    }
}
