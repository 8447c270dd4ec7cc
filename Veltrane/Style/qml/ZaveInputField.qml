import QtQuick
import QtQuick.Templates as T
import Veltrane.Style

// The look of a single-line text field: no platform border, the control font, 10 points in
// from the sides and 8 from the top and bottom, at least 44 points high.
T.TextField {
    id: field
    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    font: ZaveStyle.control
    color: ZaveStyle.ink
    placeholderTextColor: ZaveStyle.mutedText
    selectionColor: ZaveStyle.gold
    selectedTextColor: ZaveStyle.darkInk
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    verticalAlignment: TextInput.AlignVCenter
    opacity: enabled ? 1 : 0.55
    Accessible.name: placeholderText
    background: InputFace { control: field }

    Text {
        id: placeholder
        x: field.leftPadding
        y: field.topPadding
        width: field.width - (field.leftPadding + field.rightPadding)
        height: field.height - (field.topPadding + field.bottomPadding)
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: field.verticalAlignment
        visible: !field.length && !field.preeditText
                 && (!field.activeFocus || field.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: field.renderType
    }
}
