import QtQuick
import Veltrane.Style

// The picker of the app's text size: "Text size" and the size shown, opening every size from
// the smallest. A choice redraws every window at once and is kept.
ZaveSettingPicker {
    objectName: "zave.textSize"
    title: "Text size"
    choices: ZaveAppearance.textSizes
    current: ZaveAppearance.textSize
    onChosen: rawValue => ZaveAppearance.textSize = rawValue
}
