import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style

// The segmented control: equal segments, the chosen one on a tinted pill. Its colours are set
// by the native appearance binder (ZaveNativeAppearanceBinder), like any platform control.
ZaveSegmentedControlBase {
    id: control
    property var model: []
    property int currentIndex: -1
    // Set by the pickers that draw the control on an ivory key face. Elsewhere on a console the
    // track is see-through over a panel, so a title that is not chosen takes the panel's ink.
    property bool onKeyFace: false
    signal activated(int index)
    readonly property int count: model ? model.length : 0
    readonly property color restingTitleColor: onKeyFace || !ZaveStyle.isConsole ? titleColor : ZaveStyle.ink

    function titleAt(i) {
        const m = model[i]
        return typeof m === "string" ? m : (m && m.title !== undefined ? m.title : String(m))
    }

    implicitHeight: 32
    implicitWidth: Math.max(1, count) * (ZaveStyleResolver.textWidth(ZaveStyle.textStyleFont("footnote", Font.DemiBold, true),
                                                                    longestTitle) + 24) + 4
    Accessible.role: Accessible.PageTabList

    readonly property string longestTitle: {
        let longest = ""
        for (let i = 0; i < count; ++i)
            if (titleAt(i).length > longest.length)
                longest = titleAt(i)
        return longest
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: 8
        color: control.backgroundColor
    }
    Row {
        x: 2
        y: 2
        Repeater {
            model: control.count
            T.AbstractButton {
                id: segment
                required property int index
                readonly property bool selected: index === control.currentIndex
                objectName: "segment." + index
                width: (control.width - 4) / Math.max(1, control.count)
                height: control.height - 4
                Accessible.role: Accessible.PageTab
                Accessible.name: control.titleAt(index)
                Accessible.checked: selected
                onClicked: control.activated(index)
                ZaveFocusRing { cornerRadius: 7 }
                background: Rectangle {
                    radius: 7
                    color: segment.selected ? control.selectedTint : "transparent"
                }
                contentItem: Text {
                    text: control.titleAt(segment.index)
                    textFormat: Text.PlainText
                    font: ZaveStyle.textStyleFont("footnote", segment.selected ? Font.Bold : Font.DemiBold, true)
                    color: segment.selected ? control.selectedTitleColor : control.restingTitleColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                Rectangle {
                    // A divider between two segments that are not chosen.
                    visible: segment.index > 0 && !segment.selected && segment.index - 1 !== control.currentIndex
                    width: 1
                    height: parent.height * 0.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: ZaveStyle.rule
                }
            }
        }
    }
}
