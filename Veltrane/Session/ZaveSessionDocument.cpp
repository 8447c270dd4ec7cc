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

// The document's parts that the session keeps as they are, beside the workspace it builds:
// one list, so a snapshot and the check for an unchanged document never disagree.
template <typename Document, typename Visit>
void ZaveSession::visitDocumentParts(Document& d, Visit&& visit) const {
    visit(d.lessonDrafts, m_lessonDrafts);
    visit(d.activeLessonID, m_activeLessonID);
    visit(d.keptLessons, m_keptLessons);
    visit(d.tasks, m_practiceTasks);
    visit(d.routines, m_routines);
    visit(d.savedSetups, m_savedSetups);
    visit(d.assets, m_assets);
    visit(d.imports, m_imports);
    visit(d.chartLibrary, m_chartLibrary);
    visit(d.recordings, m_recordings);
    visit(d.grooves, m_grooveLibrary);
    visit(d.drumKits, m_drumKits);
    visit(d.strums, m_strumLibrary);
    visit(d.audioLibrary, m_audioLibrary);
    visit(d.guitarSamples, m_guitarSamples);
    visit(d.practiceJournal, m_practiceJournal);
    visit(d.activeDrumKitID, m_activeDrumKitID);
    visit(d.lessonQuestions, m_lessonQuestions);
}

ZaveDocument ZaveSession::snapshot() const {
    ZaveDocument d;
    d.schemaVersion = ZaveDocument::currentSchemaVersion;
    d.id = m_documentID;
    // Whole seconds: the saved form keeps no more, so a document read back compares equal.
    d.updatedAt = common::dates::wholeSeconds(m_clock.now());
    d.workspace = currentWorkspace();
    visitDocumentParts(d, [](auto& part, const auto& kept) { part = kept; });
    return d;
}

bool ZaveSession::matchesDocument(const ZaveDocument& document) const {
    if (document.schemaVersion != ZaveDocument::currentSchemaVersion || document.id != m_documentID ||
        !(document.workspace == currentWorkspace()))
        return false;
    bool same = true;
    visitDocumentParts(document, [&same](const auto& part, const auto& kept) { same = same && part == kept; });
    return same;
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
