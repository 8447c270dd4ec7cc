import QtQuick
import Veltrane.Style

// "Groove → lesson": opens the groove lesson sheet. Offered in one place at a time: the
// screen's header row, or, at compact height where the header row hides, the end of the
// toolbar's one-row arrangement.
ZaveAdaptiveButton {
    objectName: "rhythm.lessonPreview"
    text: "Groove → lesson"
    symbol: "doc.richtext"
    prominent: false
    // Caption type that follows the text size up to the large size only.
    font: ZaveStyle.textStyleFont("caption", Font.DemiBold, "large")
    Accessible.name: "Preview groove lesson diagram"
}
