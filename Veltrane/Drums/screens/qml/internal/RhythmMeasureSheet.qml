import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.DrumsScreens

// The rhythm screen's measure chooser, loaded by the screen when first opened.
Item {
    id: root
    // The rhythm screen.
    property Item view

    RhythmSheet {
        sheetName: "rhythm.measureSheet"
        session: root.view.session
        title: "Measures"
        shown: root.view.showsMeasureChooser
        onDone: root.view.showsMeasureChooser = false
        Repeater {
            model: root.view.rhythm.measures
            delegate: RhythmControlButton {
                required property int index
                required property string measureID
                required property int number
                required property string label
                required property bool active
                required property bool playing
                objectName: "rhythm.measure." + index
                text: number
                font: ZaveStyle.adjusted(ZaveStyle.textStyleFont("subheadline", Font.DemiBold), {})
                Accessible.name: label
                readonly property string accessibleValue: playing ? "Playing" : ""
                Accessible.checkable: true
                Accessible.checked: active
                onClicked: {
                    root.view.rhythm.selectMeasure(measureID)
                    root.view.showsMeasureChooser = false
                }
            }
        }
    }
}
