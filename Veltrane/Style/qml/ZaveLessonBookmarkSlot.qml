import QtQuick

// A tool's place for the teacher's lesson bookmark. The host that knows the teacher screens
// hands the button in as `bookmark`; the tool says what it bookmarks. Without a bookmark, or
// while it takes no room (outside teacher mode), the slot is hidden and leaves no gap.
Loader {
    id: slot
    property Component bookmark: null
    property string title
    property var target
    property string buttonTitle

    active: bookmark !== null
    visible: item !== null && item.implicitWidth > 0
    sourceComponent: bookmark

    Binding { target: slot.item; when: slot.item !== null; property: "title"; value: slot.title }
    Binding { target: slot.item; when: slot.item !== null; property: "target"; value: slot.target }
    Binding { target: slot.item; when: slot.item !== null; property: "buttonTitle"; value: slot.buttonTitle }
}
