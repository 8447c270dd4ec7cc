import QtQuick
import Veltrane.Style

// The picker of the console theme: "Appearance" and the theme shown, opening the four
// themes in order. A choice takes effect at once in every window and is kept.
ZaveSettingPicker {
    objectName: "zave.appearance"
    title: "Appearance"
    choices: ZaveAppearance.themes
    current: ZaveAppearance.selectedTheme
    onChosen: rawValue => ZaveAppearance.selectedTheme = rawValue
}
