import QtQuick
import Veltrane.Style
import Veltrane.LensesScreens

// The scale lens's keyboard: the scale's keys marked, the key the preview sounds ringed,
// scrolling sideways when 44 points per white key do not fit.
Flickable {
    id: holder
    property alias notes: keys.notes
    property alias root: keys.root
    property alias showsDegrees: keys.showsDegrees
    property alias highlightedNote: keys.highlightedNote

    contentWidth: keys.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    implicitHeight: 176

    ZaveScaleLensKeyboard {
        id: keys
        objectName: "scaleLens.keyboard"
        width: Math.max(44 * whiteKeyCount, holder.width)
        height: holder.height
        fitsWidth: false
        Accessible.role: Accessible.Graphic
        Accessible.name: "Scale position on keyboard"
        readonly property string accessibleValue: accessibilityValue
    }
}
