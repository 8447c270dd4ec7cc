// Turning the live session into the saved document and back.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/UuidText.h"

ZaveWorkspace ZaveSession::currentWorkspace() const {
    ZaveWorkspace w;
    w.timeline = m_timeline;
    w.selectedMeasureID = m_core.selection.selectedMeasureID;
    w.tempoBPM = m_core.transport.tempoBPM;
    w.loop = m_core.transport.loop;
    w.mixer = m_core.mixer;
    w.destination = m_core.destination;
    w.keyboardOctave = m_core.keyboard.octave;
    w.chordTonePitchClasses = m_core.keyboard.chordTonePitchClasses;
    w.rootPitchClass = m_core.keyboard.rootPitchClass;
    w.groove = m_groove;
    w.composition = m_composition;
    w.drumKitID = m_activeDrumKitID;
    return w;
}

ZaveDocument ZaveSession::snapshot() const {
    ZaveDocument d;
    d.schemaVersion = ZaveDocument::currentSchemaVersion;
    d.id = m_documentID;
    // Whole seconds: the saved form keeps no more, so a document read back compares equal.
    d.updatedAt = common::dates::wholeSeconds(m_clock.now());
    d.workspace = currentWorkspace();
    d.lessonDrafts = m_lessonDrafts;
    d.activeLessonID = m_activeLessonID;
    d.keptLessons = m_keptLessons;
    d.tasks = m_practiceTasks;
    d.routines = m_routines;
    d.savedSetups = m_savedSetups;
    d.assets = m_assets;
    d.imports = m_imports;
    d.chartLibrary = m_chartLibrary;
    d.recordings = m_recordings;
    d.grooves = m_grooveLibrary;
    d.drumKits = m_drumKits;
    d.strums = m_strumLibrary;
    d.audioLibrary = m_audioLibrary;
    d.guitarSamples = m_guitarSamples;
    d.practiceJournal = m_practiceJournal;
    d.activeDrumKitID = m_activeDrumKitID;
    d.lessonQuestions = m_lessonQuestions;
    return d;
}

void ZaveSession::abandonKitPreparation() {
    ++m_kitRequest; // wraps at the top of its range; a running preparation publishes nothing
    m_kitCancel.cancel();
    setPreparingKit(false);
}

void ZaveSession::abandonGuitarPreparation() {
    m_guitarRequest = common::uuids::make();
    m_guitarCancel.cancel();
    setPreparingGuitar(false);
    m_decodedGuitar.clear();
    m_audio->clearGuitarSamples();
}

void ZaveSession::apply(const ZaveDocument& document) {
    // Both checks run before anything changes, so a refused document leaves the session,
    // its tasks and its audio as they were.
    document.validate();
    VTSessionCore core = document.workspace.restoredCore();

    abandonKitPreparation();
    m_audio->stopAll(std::nullopt);
    m_audio->installBuiltInKit();
    abandonGuitarPreparation();

    m_isRestoring = true;
    m_documentID = document.id;
    setTimeline(document.workspace.timeline);
    setGroove(document.workspace.groove);
    setComposition(document.workspace.restoredComposition());
    setStrumLibrary(document.strums.value_or(std::vector<ZaveStrumPattern>{}));
    setGrooveLibrary(document.grooves.value_or(std::vector<ZaveGroove>{}));
    setDrumKits(document.drumKits.value_or(std::vector<ZaveDrumKit>{}));
    setActiveDrumKitID(document.activeDrumKitID);
    setCore(std::move(core));
    setLessonDrafts(document.lessonDrafts);
    setActiveLessonID(document.activeLessonID);
    setKeptLessons(document.keptLessons);
    setPracticeTasks(document.tasks);
    setRoutines(document.routines);
    setSavedSetups(document.savedSetups);
    setAssets(document.assets);
    setImports(document.imports);
    setChartLibrary(document.chartLibrary.value_or(ZaveChartLibrary{}));
    setRecordings(document.recordings.value_or(std::vector<ZaveRecording>{}));
    setAudioLibrary(document.audioLibrary.value_or(ZaveAudioLibrary{}));
    setGuitarSamples(document.guitarSamples.value_or(std::vector<ZaveGuitarSample>{}));

    // The practice timer stops.
    ++m_practiceTimerRequest;
    m_practiceClock = ZavePracticeClock{};
    setRunningPracticeID(std::nullopt);

    setPracticeJournal(document.practiceJournal.value_or(ZavePracticeJournal{}));
    setLessonQuestions(document.lessonQuestions.value_or(std::vector<ZaveLessonQuestion>{}));
    setSelectedCellTick(0);
    m_isRestoring = false;
}
