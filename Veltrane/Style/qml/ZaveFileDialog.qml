import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Veltrane.Style

// The app's own file dialog, in the theme of the window that opens it: a folder's entries
// (folders first, sizes in binary units), the enclosing and home folders, a path that can be
// typed, the name filters, and for saving a name field and "Save". It opens in the home
// folder, then in the folder last chosen from. Set what it needs, call open(); `accepted`
// comes with `selectedFile` (or `selectedFiles`) set; `rejected` when cancelled.
//
//     ZaveFileDialog {
//         title: "Save lesson"
//         saving: true
//         suggestedName: "Lesson.pdf"
//         nameFilters: ["PDF files (*.pdf)"]
//         onAccepted: save(selectedFile)
//     }
T.Popup {
    id: dialog
    property string title
    property var nameFilters: []
    // Save mode: the user names the file; the action reads "Save", and an existing file is
    // replaced only after a second confirmation.
    property bool saving: false
    // Several files at once (Ctrl+click adds or removes one).
    property bool multiple: false
    // The name the save field starts with.
    property string suggestedName
    // Added to a saved name that has no extension ("vtlesson").
    property string defaultSuffix
    property string acceptLabel: saving ? "Save" : "Open"
    // The folder shown; set before open() to open somewhere else than the usual place.
    property url currentFolder
    property url selectedFile
    property var selectedFiles: []
    signal accepted()
    signal rejected()

    readonly property string folderPath: folders.folder
    // The paths chosen in the list.
    property var chosen: []
    // Save mode: the existing file the user is asked to replace, or "".
    property string replacing: ""
    property bool finished: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(ZaveStyle.largeText ? 760 : 620, (parent ? parent.width : 620) - 24)
    // Taller where its content needs it and the window has the room.
    height: Math.min(Math.max(ZaveStyle.largeText ? 680 : 540, column.implicitHeight + topPadding + bottomPadding),
                     (parent ? parent.height : 540) - 24)
    modal: true
    focus: true
    padding: 16
    closePolicy: T.Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: "#80000000" }

    background: Rectangle {
        radius: 12
        color: ZaveStyle.raisedFace
        border.width: 1
        border.color: ZaveStyle.rule
    }

    ZaveFolderModel {
        id: folders
        patterns: dialog.patternsAt(filterPicker.currentIndex)
    }

    function patternsAt(index) {
        if (!nameFilters || nameFilters.length === 0 || index < 0 || index >= nameFilters.length)
            return []
        return folders.patternsOf(nameFilters[index])
    }

    onAboutToShow: {
        finished = false
        replacing = ""
        const wanted = folders.localPath(currentFolder)
        go(wanted !== "" && folders.isFolder(wanted) ? wanted : folders.startFolder())
        const picked = folders.localPath(selectedFile)
        if (saving) {
            // A file in the folder shown is named by its name; one elsewhere by its whole path.
            const inFolder = picked !== "" && folders.joined(folderPath, folders.fileName(picked)) === folders.joined(folderPath, picked)
            const name = picked === "" ? suggestedName : inFolder ? folders.fileName(picked) : picked
            nameField.text = name
            nameField.forceActiveFocus()
            nameField.select(0, Math.max(0, name.lastIndexOf(".") > 0 ? name.lastIndexOf(".") : name.length))
        } else {
            chosen = picked !== "" && folders.exists(folders.joined(folderPath, folders.fileName(picked)))
                     ? [folders.joined(folderPath, folders.fileName(picked))] : []
            list.forceActiveFocus()
        }
    }
    onClosed: if (!finished) rejected()
    // The question and its Replace button come into view where the dialog scrolls.
    onReplacingChanged: if (replacing !== "") Qt.callLater(revealAction)
    function revealAction() {
        if (replacing === "" || scroller.contentHeight <= scroller.height)
            return
        const bottom = actionButton.mapToItem(column, 0, actionButton.height).y + 12
        if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height)
    }

    function go(path) {
        folders.folder = path
        currentFolder = folders.urlOf(folders.folder)
        chosen = []
        replacing = ""
        list.currentIndex = folders.count > 0 ? 0 : -1
    }
    function reject() {
        close()
    }
    function finish(paths) {
        finished = true
        folders.rememberFolder(folderPath)
        selectedFiles = paths.map(p => folders.urlOf(p))
        selectedFile = selectedFiles.length > 0 ? selectedFiles[0] : ""
        accepted()
        close()
    }
    // The action: enter a chosen folder, else take the chosen files or the typed name.
    function accept() {
        if (saving) {
            let name = nameField.text.trim()
            if (name === "")
                return
            // A folder's name enters it, before any suffix is added to make it a file's.
            if (folders.isFolder(folders.joined(folderPath, name))) {
                go(folders.joined(folderPath, name))
                nameField.text = ""
                return
            }
            if (defaultSuffix !== "" && folders.fileName(name).indexOf(".") <= 0)
                name += "." + defaultSuffix
            const target = folders.joined(folderPath, name)
            if (folders.exists(target) && replacing !== target) {
                replacing = target
                return
            }
            finish([target])
            return
        }
        let paths = chosen.length > 0 ? chosen
                    : (list.currentIndex >= 0 && list.currentItem ? [list.currentItem.path] : [])
        if (paths.length === 1 && folders.isFolder(paths[0])) {
            go(paths[0])
            return
        }
        paths = paths.filter(p => !folders.isFolder(p))
        if (paths.length > 0)
            finish(multiple ? paths : [paths[0]])
    }
    function choose(path, adding) {
        if (multiple && adding) {
            chosen = chosen.indexOf(path) >= 0 ? chosen.filter(p => p !== path) : chosen.concat([path])
        } else {
            chosen = [path]
        }
        if (saving && !folders.isFolder(path))
            nameField.text = folders.fileName(path)
    }

    FontMetrics {
        id: rowMetrics
        font: ZaveStyle.textStyleFont("body")
    }
    // Where the window is too short for everything at a large text size, the dialog scrolls
    // and the list keeps three rows.
    contentItem: ZaveOverflowScroller {
        id: scroller
        objectName: "scroller"
        contentHeight: column.height
        // The question laid out only after it shows: reveal its button once its height is known.
        onContentHeightChanged: dialog.revealAction()

        ColumnLayout {
            id: column
            width: scroller.width - (scroller.interactive ? 16 : 0)
            height: Math.max(scroller.height, implicitHeight)
            spacing: 10

            Text {
                objectName: "fileDialog.title"
                text: dialog.title
                textFormat: Text.PlainText
                font: ZaveStyle.textStyleFont("headline", Font.DemiBold)
                color: ZaveStyle.ink
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                MechanicalButtonStyle {
                    objectName: "fileDialog.up"
                    symbol: "chevron.up"
                    compact: true
                    Accessible.name: "Enclosing folder"
                    onClicked: dialog.go(folders.parentFolder(dialog.folderPath))
                }
                MechanicalButtonStyle {
                    objectName: "fileDialog.home"
                    symbol: "house"
                    compact: true
                    Accessible.name: "Home folder"
                    onClicked: dialog.go(folders.homeFolder())
                }
                // The folder's path: readable in every theme, and typed to go elsewhere.
                ZaveInputField {
                    id: pathField
                    objectName: "fileDialog.path"
                    text: dialog.folderPath
                    placeholderText: "Folder"
                    Accessible.name: "Folder path"
                    Layout.fillWidth: true
                    onAccepted: {
                        if (folders.isFolder(text))
                            dialog.go(text)
                        else
                            text = Qt.binding(() => dialog.folderPath)
                    }
                }
            }

            Rectangle {
                color: ZaveStyle.inputFace
                radius: 6
                border.width: 1
                border.color: ZaveStyle.rule
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 3 * Math.max(36, Math.ceil(rowMetrics.lineSpacing) + 12) + 4

                ListView {
                    id: list
                    objectName: "fileDialog.list"
                    anchors.fill: parent
                    anchors.margins: 2
                    clip: true
                    model: folders
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    boundsBehavior: Flickable.StopAtBounds
                    highlightMoveDuration: 0
                    Accessible.role: Accessible.List
                    Accessible.name: "Files in " + dialog.folderPath
                    T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }
                    Keys.onReturnPressed: chooseCurrentAndAccept()
                    Keys.onEnterPressed: chooseCurrentAndAccept()
                    Keys.onSpacePressed: if (currentItem) dialog.choose(currentItem.path, true)
                    onCurrentIndexChanged: if (activeFocus && currentItem && !dialog.multiple) dialog.choose(currentItem.path, false)
                    function chooseCurrentAndAccept() {
                        if (currentItem && dialog.chosen.length <= 1) {
                            // A folder is entered, also when saving (where the action takes the name).
                            if (currentItem.isFolder) {
                                dialog.go(currentItem.path)
                                return
                            }
                            dialog.choose(currentItem.path, false)
                        }
                        dialog.accept()
                    }

                    delegate: Rectangle {
                        id: row
                        required property int index
                        required property string name
                        required property string path
                        required property bool isFolder
                        required property string sizeText
                        readonly property bool picked: dialog.chosen.indexOf(path) >= 0
                        objectName: "fileDialog.entry." + name
                        width: ListView.view.width
                        implicitHeight: Math.max(36, rowLayout.implicitHeight + 10)
                        // The chosen row in the theme's gold under dark ink: readable in every look.
                        color: picked ? ZaveStyle.gold : "transparent"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: name + (isFolder ? ", folder" : ", " + sizeText)
                        Accessible.selected: picked

                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            border.width: 2
                            border.color: ZaveStyle.focusRing
                            radius: 4
                            visible: list.activeFocus && row.ListView.isCurrentItem
                        }
                        RowLayout {
                            id: rowLayout
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            spacing: 8
                            ZaveSymbol {
                                name: row.isFolder ? "folder" : "doc"
                                // Grows with the name beside it.
                                size: Math.round(entryName.font.pixelSize * 0.95)
                                color: row.picked ? ZaveStyle.darkInk : ZaveStyle.mutedText
                            }
                            Text {
                                id: entryName
                                text: row.name
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("body")
                                color: row.picked ? ZaveStyle.darkInk : ZaveStyle.ink
                                elide: Text.ElideMiddle
                                Layout.fillWidth: true
                            }
                            Text {
                                objectName: "fileDialog.size"
                                visible: !row.isFolder
                                text: row.sizeText
                                textFormat: Text.PlainText
                                font: ZaveStyle.textStyleFont("subheadline")
                                color: row.picked ? ZaveStyle.darkInk : ZaveStyle.mutedText
                            }
                        }
                        TapHandler {
                            id: rowTap
                            // The tapped event point carries no keys; the handler's point does.
                            onTapped: {
                                list.currentIndex = row.index
                                dialog.choose(row.path, (rowTap.point.modifiers & Qt.ControlModifier) !== 0)
                            }
                            onDoubleTapped: {
                                if (row.isFolder) {
                                    dialog.go(row.path)
                                    return
                                }
                                dialog.choose(row.path, false)
                                dialog.accept()
                            }
                        }
                    }
                }
                Text {
                    objectName: "fileDialog.empty"
                    anchors.centerIn: parent
                    width: parent.width - 24
                    visible: folders.count === 0
                    text: folders.problem !== "" ? folders.problem : "This folder is empty."
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: ZaveStyle.textStyleFont("subheadline")
                    color: ZaveStyle.mutedText
                }
            }

            ZaveMenuStyle {
                id: filterPicker
                objectName: "fileDialog.filter"
                visible: dialog.nameFilters && dialog.nameFilters.length > 1
                model: dialog.nameFilters || []
                currentIndex: 0
                Accessible.name: "Kind of file"
                Layout.fillWidth: true
                onActivated: (index) => currentIndex = index
            }

            ZaveInputField {
                id: nameField
                objectName: "fileDialog.name"
                visible: dialog.saving
                placeholderText: "Name"
                Accessible.name: "File name"
                Layout.fillWidth: true
                onTextEdited: dialog.replacing = ""
                onAccepted: dialog.accept()
            }

            Text {
                objectName: "fileDialog.replace"
                visible: dialog.replacing !== ""
                text: "“" + folders.fileName(dialog.replacing) + "” already exists. Press Replace to write over it."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ZaveStyle.textStyleFont("subheadline", Font.DemiBold)
                color: ZaveStyle.ink
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // Side by side when both fit, else one above the other across the whole width.
            GridLayout {
                readonly property bool fitsRow: cancelButton.implicitWidth + actionButton.implicitWidth + columnSpacing
                                                <= column.width
                columns: fitsRow ? 2 : 1
                columnSpacing: 8
                rowSpacing: 8
                Layout.alignment: Qt.AlignRight
                Layout.fillWidth: !fitsRow
                MechanicalButtonStyle {
                    id: cancelButton
                    objectName: "fileDialog.cancel"
                    text: "Cancel"
                    Layout.fillWidth: !parent.fitsRow
                    onClicked: dialog.reject()
                }
                MechanicalButtonStyle {
                    id: actionButton
                    objectName: "fileDialog.accept"
                    text: dialog.replacing !== "" ? "Replace" : dialog.acceptLabel
                    active: true
                    enabled: dialog.saving ? nameField.text.trim() !== "" : (dialog.chosen.length > 0 || list.currentIndex >= 0)
                    Layout.fillWidth: !parent.fitsRow
                    onClicked: dialog.accept()
                }
            }
        }
    }
}
