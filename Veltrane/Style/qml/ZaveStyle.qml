pragma Singleton
import QtQuick
import Veltrane.Style

// The app's colours and fonts, resolved against the chosen console theme. Every binding that
// reads a member depends on the theme (and the text size), so a change redraws every window.
QtObject {
    readonly property string theme: ZaveAppearance.selectedTheme
    readonly property string textSize: ZaveAppearance.textSize

    readonly property bool isConsole: theme !== "original"
    readonly property bool darkKeys: theme === "slateConsole"
    readonly property string colorScheme: theme === "creamConsole" ? "light" : "dark"
    readonly property bool isOriginal: theme === "original"
    readonly property bool isBlack: theme === "slateConsole"
    readonly property bool isWalnut: theme === "darkConsole"
    readonly property bool isCream: theme === "creamConsole"
    // Keys stop growing, and segmented choices become menus, from this size up.
    readonly property bool largeText: ZaveStyleResolver.textSizeAtLeast(textSize, "xxxLarge")

    readonly property color pageFace: ZaveStyleResolver.colour("pageFace", theme)
    readonly property color panelFace: ZaveStyleResolver.colour("panelFace", theme)
    readonly property color controlFace: ZaveStyleResolver.colour("controlFace", theme)
    readonly property color raisedFace: ZaveStyleResolver.colour("raisedFace", theme)
    readonly property color darkInk: ZaveStyleResolver.colour("darkInk", theme)
    readonly property color ink: ZaveStyleResolver.colour("ink", theme)
    readonly property color mutedText: ZaveStyleResolver.colour("mutedText", theme)
    readonly property color teal: ZaveStyleResolver.colour("teal", theme)
    readonly property color gold: ZaveStyleResolver.colour("gold", theme)
    readonly property color red: ZaveStyleResolver.colour("red", theme)
    readonly property color sage: ZaveStyleResolver.colour("sage", theme)
    readonly property color actionTint: ZaveStyleResolver.colour("actionTint", theme)
    readonly property color goldText: ZaveStyleResolver.colour("goldText", theme)
    readonly property color tealText: ZaveStyleResolver.colour("tealText", theme)
    readonly property color inputFace: ZaveStyleResolver.colour("inputFace", theme)
    readonly property color rule: ZaveStyleResolver.colour("rule", theme)
    readonly property color pianoWhite: ZaveStyleResolver.colour("pianoWhite", theme)
    readonly property color pianoBlack: ZaveStyleResolver.colour("pianoBlack", theme)
    readonly property color onDark: ZaveStyleResolver.colour("onDark", theme)
    // The red of a lit flat key under its ivory title (the original look's mode and power keys):
    // the title reads 3.2:1 on the red itself, 4.8:1 on this, the rail's Play key's red.
    readonly property color keyRed: Qt.darker(red, 1.3)
    // The keyboard-focus ring around a control.
    readonly property color focusRing: actionTint

    // The bundled faces for two fixed roles: figures set in columns (catalogue numbers,
    // counters, lengths) and the serif. Named, not generic, so every machine draws them alike
    // and no system family is looked up.
    readonly property string monoFamily: "DejaVu Sans Mono"
    readonly property string serifFamily: "Noto Serif"

    readonly property font body: ZaveStyleResolver.font("text", theme, textSize, 16, "body", -1, false)
    readonly property font control: ZaveStyleResolver.font("control", theme, textSize, 14, "subheadline", -1, false)

    // The original colour on the original look, else the dark or light 24-bit value
    // (Black Console substitutes its own darks).
    function palette(original, dark, light) {
        return ZaveStyleResolver.palette(theme, original, dark, light)
    }
    // The heading face at `size` points, scaling with `textStyle` ("title2", "headline", ...).
    function heading(size, textStyle, limited) {
        return ZaveStyleResolver.font("heading", theme, textSize, size, textStyle, -1, limited === true)
    }
    // The control font at a weight (Font.DemiBold, ...); `limited` stops growing at xxxLarge.
    function controlFont(weight, limited) {
        return ZaveStyleResolver.font("control", theme, textSize, 14, "subheadline", weight, limited === true)
    }
    function bodyFont(weight, limited) {
        return ZaveStyleResolver.font("text", theme, textSize, 16, "body", weight, limited === true)
    }
    // A platform text style ("caption2", "subheadline", ...) in the text face. `limited`: true
    // stops growing at xxxLarge; a text size name ("large") stops growing at that size.
    function textStyleFont(textStyle, weight, limited) {
        const capped = typeof limited === "string" && ZaveStyleResolver.textSizeAtLeast(textSize, limited)
        return ZaveStyleResolver.font("text", theme, capped ? limited : textSize, 0, textStyle,
                                      weight === undefined ? -1 : weight, limited === true)
    }
    // The text face at `size` points, growing as `textStyle` grows up to xxxLarge: labels of
    // narrow controls that must still follow the text size.
    function compact(size, textStyle, weight) {
        return ZaveStyleResolver.font("text", theme, textSize, size, textStyle, weight === undefined ? -1 : weight, true)
    }
    // The system font at a fixed size: it does not follow the text size.
    function system(size, weight) {
        return ZaveStyleResolver.font("text", theme, "large", size, "body", weight === undefined ? -1 : weight, false)
    }
    // The signature of a stable menu whose content `key` describes: it changes with the theme
    // and the text size too, so the menu is rebuilt then.
    function stableMenuSignature(key) {
        return ZaveStyleResolver.stableMenuSignature(key, theme, textSize)
    }
    // The shown items named `name` at or under `root` (hidden branches are skipped), other than
    // any at or under `except`.
    function shownItems(root, name, except) {
        const found = []
        const visit = (item) => {
            if (!item || !item.visible || item === except)
                return
            if (item.objectName === name)
                found.push(item)
            const children = item.children
            for (let i = 0; i < children.length; ++i)
                visit(children[i])
        }
        visit(root)
        return found
    }
    // The wheel turns a control only while it has focus (a click or Tab gave it); over any
    // other control it scrolls the page. The step (+1 up, -1 down), or 0 with the event left
    // to the page.
    function wheelStep(control, wheel) {
        if (!control.activeFocus || wheel.angleDelta.y === 0) {
            wheel.accepted = false
            return 0
        }
        return wheel.angleDelta.y > 0 ? 1 : -1
    }
    // `base` with some of its attributes changed: adjusted(font, {letterSpacing: 1.2}).
    function adjusted(base, changes) {
        const f = {
            family: base.family, pixelSize: base.pixelSize, weight: base.weight, italic: base.italic,
            letterSpacing: base.letterSpacing, capitalization: base.capitalization,
            hintingPreference: base.hintingPreference
        }
        for (const key in changes)
            f[key] = changes[key]
        return Qt.font(f)
    }
}
