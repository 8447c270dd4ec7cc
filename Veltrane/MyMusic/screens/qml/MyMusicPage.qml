import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrane.Style
import Veltrane.MyMusicScreens
import Veltrane.DrumsScreens
import Veltrane.ChartsScreens
import Veltrane.PracticeScreens
import Veltrane.RecordingScreens
import Veltrane.LessonsScreens

// The My Music destination: the save state of the document, then everything the student
// keeps in collapsible sections, and the entry to the audio and stems workspace. The shell
// hands it the one session: MyMusicPage { session: ... }.
ZavePage {
    id: page
    property QtObject session
    // A saved lesson of the teacher library was chosen in the notebook.
    signal openTeacherLesson(string lessonID)
    // The names being typed for the next saved setup and the next routine: view state, empty
    // whenever the page is made.
    property string setupTitle
    property string routineTitle
    readonly property MyMusicModel library: musicLibrary

    MyMusicModel {
        id: musicLibrary
        session: page.session
    }

    ZavePageTitle {
        title: "My Music"
        Layout.fillWidth: true
    }

    ZaveStorageStatus {
        session: page.session
    }

    ZaveLibrarySection {
        title: "Lesson Notebook"
        icon: "book.closed"
        content: ZaveLessonNotebookContent {
            session: page.session
            onOpenTeacherLesson: lessonID => page.openTeacherLesson(lessonID)
            practiceList: Component {
                ZavePracticeListContent { session: page.session }
            }
        }
    }
    ZaveLibrarySection {
        title: "Charts / PDFs"
        icon: "doc.richtext"
        count: musicLibrary.chartCount
        content: ZaveChartLibraryContent {
            session: page.session
        }
    }
    ZaveLibrarySection {
        title: "Practice sessions"
        icon: "clock"
        content: ZavePracticeJournalContent {
            session: page.session
        }
    }
    ZaveLibrarySection {
        title: "Recordings"
        icon: "waveform"
        count: musicLibrary.recordingCount
        content: ZaveRecordingLibraryContent {
            session: page.session
            showRecordButtons: true
        }
    }
    AudioStemsEntry {
        onClicked: musicLibrary.openTool("audioWorkspace")
    }
    ZaveLibrarySection {
        title: "Saved music"
        icon: "slider.horizontal.3"
        count: musicLibrary.savedSetupCount
        identifier: "library.section.savedMusic"
        content: ColumnLayout {
            spacing: 10
            ZaveSaveMusicControls {
                identifier: "setup.new"
                session: page.session
                name: page.setupTitle
                onNameChanged: page.setupTitle = name
            }
            // Only the rows in view are made: a long list scrolls inside its own frame.
            ListView {
                id: setupList
                objectName: "setup.list"
                readonly property real tallest: Math.max(240, page.height - 200)
                visible: count > 0
                model: musicLibrary.savedSetups
                spacing: 10
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, tallest)
                T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AsNeeded }
                delegate: ZaveSavedSetupRow {
                    width: setupList.width
                    session: page.session
                    library: page.library
                    setupID: model.setupID
                    title: model.title
                    tempoText: model.tempoText
                    savedText: model.savedText
                    hasComposition: model.hasComposition
                }
            }
            ZaveHelpButton {
                objectName: "setup.help"
                title: "Saved music"
                detail: "Save music keeps drums, chords, strum, gate, tempo, sounds and mixer settings together. Load progression only to combine saved chords with your current rhythm. Load rhythm only to keep your current chords. Both keep your current tempo, sounds and mixer; rhythm recall includes its meter and swing. Chord durations are measured in bars of the current meter. Load full setup restores everything. Loading stops playback; press Play when ready."
            }
        }
    }
    ZaveLibrarySection {
        title: "Routines"
        icon: "list.number"
        count: musicLibrary.routineCount
        content: RoutineEditor {
            session: page.session
            library: page.library
            routineTitle: page.routineTitle
            onRoutineTitleChanged: page.routineTitle = routineTitle
        }
    }
    ZaveLibrarySection {
        title: "Grooves & imports"
        icon: "square.grid.3x3.fill"
        content: ZaveRhythmLibraryContent {
            session: page.session
        }
    }
    ZaveLibrarySection {
        title: "Drum kits"
        icon: "speaker.wave.2.fill"
        content: ZaveDrumKitLibraryContent {
            session: page.session
        }
    }
    ZaveLibrarySection {
        title: "My strums"
        icon: "guitars"
        count: musicLibrary.strumCount
        content: StrumCards {
            library: page.library
        }
    }
}
