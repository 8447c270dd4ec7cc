import QtQuick
import Veltrane.Style
import Veltrane.PracticeScreens

// The practice library as a sheet over the screen that holds this presenter. A `section`
// ("ideas", "routines", "mine") presents it opened there; every way of closing it emits
// `sectionCleared`, for the owner to empty its section. A choice made inside is kept until
// the sheet has gone and only then started through the session.
PracticeSheet {
    id: presenter
    property string section: ""
    property Component storageStatus
    signal sectionCleared()

    objectName: "practice.librarySheet"
    sheetName: "practice.library"
    shown: section !== ""
    firstPage: libraryPage
    onDone: presenter.sectionCleared()
    onDismissed: launcher.launchPending()

    function openIdea(ideaID) {
        presenter.push(ideaPage, { ideaID: ideaID })
    }
    function openTemplate(templateID) {
        presenter.push(templatePage, { templateID: templateID })
    }
    function openRoutine(routineID) {
        presenter.push(routinePage, { routineID: routineID })
    }
    function chooseIdea(ideaID) {
        launcher.chooseIdea(ideaID)
        presenter.sectionCleared()
    }
    function chooseStep(routineID, stepID) {
        launcher.chooseStep(routineID, stepID)
        presenter.sectionCleared()
    }

    ZavePracticeLauncher {
        id: launcher
        session: presenter.session
    }
    Component {
        id: libraryPage
        ZavePracticeLibraryView {
            session: presenter.session
            storageStatus: presenter.storageStatus
            sheet: presenter
            section: presenter.section
        }
    }
    Component {
        id: ideaPage
        ZavePracticeIdeaPreview {
            session: presenter.session
            storageStatus: presenter.storageStatus
            sheet: presenter
        }
    }
    Component {
        id: templatePage
        ZaveStartingRoutineView {
            session: presenter.session
            storageStatus: presenter.storageStatus
            sheet: presenter
        }
    }
    Component {
        id: routinePage
        ZaveSavedRoutineView {
            session: presenter.session
            storageStatus: presenter.storageStatus
            sheet: presenter
        }
    }
}
