import QtQuick
import Veltrane.Style
import Veltrane.LensesScreens

// The keyboard tool: the playable keyboard section on a page of its own.
ZavePage {
    id: page
    property QtObject session
    objectName: "keyboard.page"

    KeyboardSurface {
        session: page.session
        placement: "toolDock"
    }
}
