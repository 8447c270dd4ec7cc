import QtQuick
import Veltrane.SessionControlsScreens

// The sound of the keys, warm piano or electric piano; each screen shows it under its own
// identifier.
ProgressionMenuField {
    id: picker
    property QtObject session

    title: "Keys sound"
    model: ["Warm piano", "Electric piano"]
    currentIndex: keys.tone
    selectedTitle: model[keys.tone]
    onActivated: index => keys.choose(index)

    ZaveKeysSoundModel {
        id: keys
        session: picker.session
    }
}
