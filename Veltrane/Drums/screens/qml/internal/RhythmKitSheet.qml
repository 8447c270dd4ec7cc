import QtQuick
import Veltrane.DrumsScreens

// The rhythm screen's kit chooser, loaded by the screen when first opened.
Item {
    id: root
    // The rhythm screen.
    property Item view

    RhythmKitChooser {
        session: root.view.session
        shown: root.view.showsKitChooser
        onDone: root.view.showsKitChooser = false
    }
}
