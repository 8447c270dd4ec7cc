import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.AudioLibraryScreens

// A time in seconds entered as a decimal in the user's locale (three fraction digits), with an
// optional slider under it. It reports edits through valueEdited and never clamps what is
// typed; the slider only moves within its range.
ColumnLayout {
    id: timeField
    property string title
    property real value: 0
    property real from: 0
    property real to: 0
    property bool showSlider: false
    readonly property bool focused: entry.activeFocus
    signal valueEdited(real value)

    spacing: 4
    Layout.fillWidth: true

    function formatted(v) { return Number(v).toLocaleString(Qt.locale(), "f", 3) }
    function commit() {
        var parsed = NaN
        try {
            parsed = Number.fromLocaleString(Qt.locale(), entry.text.trim())
        } catch (e) {
            parsed = NaN
        }
        if (isFinite(parsed) && parsed !== timeField.value)
            timeField.valueEdited(parsed)
        entry.text = timeField.formatted(timeField.value)
    }
    onValueChanged: if (!entry.activeFocus) entry.text = formatted(value)
    Component.onCompleted: entry.text = formatted(value)

    GridLayout {
        // One row; a column at the largest text sizes.
        columns: ZaveStyle.largeText ? 1 : 3
        rowSpacing: 4
        columnSpacing: 8
        Layout.fillWidth: true
        Text {
            text: timeField.title
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: ZaveStyle.ink
            Layout.alignment: ZaveStyle.largeText ? Qt.AlignLeft : Qt.AlignVCenter
            Accessible.ignored: true
        }
        ZaveInputField {
            id: entry
            objectName: timeField.objectName + ".field"
            placeholderText: timeField.title
            horizontalAlignment: TextInput.AlignRight
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Layout.fillWidth: true
            Accessible.name: timeField.title + ", seconds"
            onEditingFinished: timeField.commit()
            onActiveFocusChanged: if (!activeFocus) text = timeField.formatted(timeField.value)
        }
        Text {
            text: "seconds"
            textFormat: Text.PlainText
            font: ZaveStyle.textStyleFont("caption")
            color: LibraryPalette.muted
            Accessible.ignored: true
        }
    }
    AudioTimeSlider {
        id: slider
        objectName: timeField.objectName + ".slider"
        visible: timeField.showSlider && timeField.to > timeField.from
        from: timeField.from
        to: timeField.to
        value: timeField.value
        Layout.fillWidth: true
        Accessible.name: timeField.title
        onMoved: {
            timeField.valueEdited(value)
            value = Qt.binding(function () { return timeField.value })
        }
    }
    RowLayout {
        // Stays while Tab has moved on to the button itself.
        visible: entry.activeFocus || keyboardDone.activeFocus
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        MechanicalButtonStyle {
            id: keyboardDone
            objectName: "audio.time.keyboardDone"
            text: "Done typing"
            compact: true
            focusPolicy: Qt.TabFocus
            onClicked: timeField.forceActiveFocus()
        }
    }
}
