import QtQuick

// Says when the first frame that showed `target` has been drawn, in the turn after that frame.
// A page makes the parts its first screen never shows once `passed` is set: they then cost the
// start nothing, and appear a frame later on a window tall enough to show them.
// ZaveFirstFrameWatch { id: firstFrame; target: page }   Loader { active: firstFrame.passed }
QtObject {
    id: watch
    required property Item target
    readonly property bool passed: done

    property bool done: false
    property bool shownInFrame: false
    property Connections frames: Connections {
        target: watch.done ? null : watch.target.Window.window
        function onAfterAnimating() { watch.shownInFrame = watch.target.visible }
        function onFrameSwapped() {
            if (watch.shownInFrame)
                Qt.callLater(watch.pass)
        }
    }
    function pass() { done = true }
}
