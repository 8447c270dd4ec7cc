import QtQuick

// The storage banner of the Practice destination's screens, named by file: its type, and the
// confirmations it asks for, load when a screen first shows it, not with the page.
Loader {
    id: banner
    property QtObject session
    Component.onCompleted: setSource("qrc:/qt/qml/Veltrane/MyMusicScreens/ZaveStorageStatus.qml", {session: banner.session})
    onSessionChanged: if (item) item.session = session
}
