import QtQuick

// Files dragged from outside onto a page: the first one dropped is handed on.
DropArea {
    signal fileDropped(url file)
    keys: ["text/uri-list"]
    Accessible.ignored: true
    onDropped: (drop) => {
        if (!drop.hasUrls || drop.urls.length === 0)
            return
        drop.accept(Qt.CopyAction)
        fileDropped(drop.urls[0])
    }
}
