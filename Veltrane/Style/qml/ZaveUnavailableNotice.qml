import QtQuick
import Veltrane.Style

// What a screen, sheet or section shows in place of a feature this version does not have yet,
// so that nothing looks as if it works: one line, and help that says what is missing.
ServiceNotice {
    // The feature as the user knows it ("Practice", "Lesson Notebook").
    property string feature
    objectName: "unavailable"
    title: "Not available in this version"
    detail: feature + " is not part of this version of Veltrane yet. It comes with a later update; until then nothing here can be used."
}
