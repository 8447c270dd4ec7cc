import QtQuick
import Veltrane.Style

// The keycap behind a console key's label: ivory, green or (on Black Console) dark, lit when
// active. It takes the size of what it is placed behind. The cap is made only while a console
// theme is on: the original look never shows it, and a screen holds many keys.
Item {
    id: face
    property bool active: false
    property bool green: false
    property bool keepsIvory: false
    property color accent: ZaveStyle.gold
    // A cap is dark only on Black Console, and only for keys that do not keep ivory.
    readonly property bool dark: ZaveStyle.darkKeys && !keepsIvory

    Loader {
        active: ZaveStyle.isConsole
        sourceComponent: ZaveKeycapCanvas {
            objectName: "keycap"
            x: -shadowMargin
            y: -shadowMargin
            width: face.width + 2 * shadowMargin
            height: face.height + 2 * shadowMargin
            shadowMargin: 4
            active: face.active
            green: face.green
            dark: face.dark
            accent: face.accent
            gold: ZaveStyle.gold
        }
    }
}
