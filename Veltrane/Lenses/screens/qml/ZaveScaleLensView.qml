import QtQuick
import Veltrane.Style
import Veltrane.LensesScreens

// The Scale Lens tool: a heading over the scale lens panel, on the major collection.
ZavePage {
    id: page
    property QtObject session
    property Component lessonBookmark: null
    objectName: "scaleLens.page"

    ZaveHeading {
        eyebrow: "Harmony"
        title: "Scale Lens"
    }
    ZaveScaleLensPanel {
        session: page.session
        initialCollection: "Major"
        lessonBookmark: page.lessonBookmark
    }
}
