/*
 * Holds the session's state and the engines it drives, and announces changes as Qt signals. The
 * constructor takes the engines it is given or builds the app's own, seeds the state and relays
 * engine reports as engineStateChanged and enginesChanged. State is then written through setters
 * that, the rhythm pane's apart, share one shape: return on an equal value, store, emit, then
 * schedule follow-up work where there is some. The core and timeline lead to a save and an audio
 * configuration, libraries and lessons to a save, messages and progress to neither. The last part
 * wraps optional values for QML.
 */
#include "Veltrane/Session/ZaveSession.h"

#include "Veltrane/Speech/LessonTranscriber.h"

#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZavePlayheadState.h"
#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Session/SessionAudioInspector.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/SessionStemPlayer.h"
#include "Veltrane/Session/SessionTuner.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Store/ZaveStore.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QSettings>

#include <memory>
#include <tuple>

namespace {

// An absent value becomes an invalid QVariant, which QML reads as undefined. A present but empty
// string is still a valid QVariant, so QML can tell "no message" from "an empty message". The
// value is copied, so changing the result does not change the session.
template <class T>
QVariant sessionOptionalValue(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The app's stem player plays through the audio engine's audio session; an engine without
// one (a stand-in) gets the stand-in stem player too.
std::unique_ptr<SessionStemPlayer> sessionStemPlayer(ZaveStore& store, platform::AudioSession* audioSession,
                                                     common::Clock& clock) {
    if (!audioSession)
        return std::make_unique<UnavailableStemPlayer>();
    return std::make_unique<SessionEngineStemPlayer>(store, audioSession, clock);
}

// Likewise the recorder and the player of takes.
std::unique_ptr<SessionRecorder> sessionRecorder(platform::AudioSession* audioSession, common::Clock& clock,
                                                 const std::function<bool()>& teacherRecording) {
    if (!audioSession)
        return std::make_unique<UnavailableRecorder>();
    // The function is copied into the recorder, because the constructor takes it by value. The
    // caller's own stays usable, which matters since the player of takes is built from the same
    // one.
    return std::make_unique<SessionEngineRecorder>(audioSession, clock, teacherRecording);
}

std::unique_ptr<SessionRecordingPlayer> sessionRecordingPlayer(platform::AudioSession* audioSession,
                                                               const std::function<bool()>& teacherRecording) {
    if (!audioSession)
        return std::make_unique<UnavailableRecordingPlayer>();
    return std::make_unique<SessionEngineRecordingPlayer>(audioSession, teacherRecording);
}

} // namespace

ZaveSession::ZaveSession(ZaveStore& store, SessionEngines engines, common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_clock(clock),
      m_audio(engines.audio ? std::move(engines.audio) : std::make_unique<ZaveAudioEngine>(engines.audioSession, clock)),
      m_audioEngine(qobject_cast<ZaveAudioEngine*>(m_audio.get())),
      m_playheadState(std::make_unique<ZavePlayheadState>(m_audioEngine)),
      m_stemPlayer(engines.stemPlayer ? std::move(engines.stemPlayer)
                                      : sessionStemPlayer(store,
                                                          engines.audioSession ? engines.audioSession
                                                                               : m_audio->audioSession(),
                                                          clock)),
      m_recorder(engines.recorder ? std::move(engines.recorder)
                                  : sessionRecorder(engines.audioSession ? engines.audioSession : m_audio->audioSession(),
                                                    clock, engines.teacher.lessonRecording)),
      m_recordingPlayer(engines.recordingPlayer
                            ? std::move(engines.recordingPlayer)
                            : sessionRecordingPlayer(engines.audioSession ? engines.audioSession : m_audio->audioSession(),
                                                     engines.teacher.lessonRecording)),
      m_transcriber(engines.transcriber
                        ? std::move(engines.transcriber)
                        : std::make_unique<SessionEngineTranscriber>(std::make_unique<LessonTranscriber>())),
      m_tuner(engines.tuner ? std::move(engines.tuner)
                            : makeSessionTuner(engines.audioSession ? engines.audioSession : m_audio->audioSession(),
                                               clock)),
      m_audioInspector(engines.audioInspector ? std::move(engines.audioInspector)
                                              : std::make_unique<SessionEngineAudioInspector>()),
      m_separator(engines.separator ? std::move(engines.separator) : std::make_unique<ZaveSeparationFiles>()),
      m_kitDecoder(std::make_unique<ZaveKitDecoder>()),
      m_guitarDecoder(std::make_unique<ZaveKitDecoder>()),
      m_teacher(std::move(engines.teacher)),
      m_teacherStore(engines.teacherStore),
      m_core(ZaveFixture::core()),
      m_timeline(ZaveFixture::timeline()),
      m_documentID(common::uuids::make()),
      m_guitarRequest(common::uuids::make()),
      m_lessonDrafts(1),
      m_separationRequest(common::uuids::make()) {
    // Only exactly "gate" opens the gate pane; anything else, or nothing, is the strum pane.
    m_rhythmPane = QSettings().value(QLatin1String(rhythmPaneKey)).toString() == QLatin1String("gate")
                       ? QStringLiteral("gate")
                       : QStringLiteral("strum");

    // The starting chord is written through setCore, not into m_core, so a real change takes the
    // same path as a later edit. Each call compares the whole core: if the fixture already has
    // tones 0, 4 and 7, the first call does nothing, and if its root is already 0, neither does
    // the second.
    VTSessionCore core = m_core;
    core.keyboard.chordTonePitchClasses = {0, 4, 7};
    setCore(core);
    core.keyboard.rootPitchClass = 0;
    setCore(core);
    // front() is valid because m_lessonDrafts was initialised with one draft. With an empty list
    // this would be undefined behaviour, so keep at least one draft there.
    setActiveLessonID(m_lessonDrafts.front().id);

    // App-audio takes write the output mix through the recorder's writer.
    if (m_audioEngine)
        m_audioEngine->setAppCaptureFactory(&ZaveAppAudioCapture::make);

    // The screens follow the engines through the session alone.
    // The app's engine also reports each position it draws, dozens a second while it plays;
    // what follows the session reads none of it (a playhead has its own state), so only a
    // change in what it reads is passed on. A stand-in engine's reports all pass.
    if (m_audioEngine) {
        // The plain pointer is enough: the engine belongs to m_audio and is also the sender of
        // both connections below, so the filter cannot be called by an engine that is gone.
        const ZaveAudioEngine* engine = m_audioEngine;
        const auto read = [engine] {
            // make_tuple copies what the getters return, so a snapshot does not shift when the
            // engine moves on. Anything new that followers of the session read from the engine
            // must be added here, or a change in that value alone is never announced.
            return std::make_tuple(engine->isTransportRunning(), engine->message(), engine->soundingKeyboardNotes(),
                                   engine->soundingProgressionStep(), engine->isAuditioning(),
                                   engine->scalePreviewSpot(), engine->scalePreviewNote(), engine->isScalePreview(),
                                   engine->previewSource(), engine->importedKitID(), engine->preparedDrumKit(),
                                   engine->outputProblem(), engine->preparingInstruments());
        };
        // Shared because connect copies the filter for each of the two connections below. With a
        // snapshot of its own, each copy would announce the same change again: a new kit reported
        // by both signals would be passed on twice instead of once.
        auto last = std::make_shared<decltype(read())>(read());
        const auto filter = [this, read, last] {
            // A report that only moves the position leaves the tuple equal and ends here. When the
            // transport starts, isTransportRunning() goes from false to true, the tuples differ
            // and both signals go out.
            auto now = read();
            if (now == *last)
                return;
            *last = std::move(now);
            // The snapshot is already replaced at this point. If a slot makes the engine report
            // again while these signals run, that report is compared with the new values and does
            // not repeat this one.
            emit engineStateChanged();
            emit enginesChanged();
        };
        connect(m_audio.get(), &AudioEngineInterface::changed, this, filter);
        connect(engine, &ZaveAudioEngine::preparingInstrumentsChanged, this, filter);
    } else {
        connect(m_audio.get(), &AudioEngineInterface::changed, this, [this] {
            emit engineStateChanged();
            emit enginesChanged();
        });
    }
    // These four parts raise only enginesChanged. engineStateChanged is kept for the audio engine,
    // so a follower of that signal alone is not woken by the recorder or the players.
    connect(m_stemPlayer.get(), &SessionStemPlayer::changed, this, &ZaveSession::enginesChanged);
    connect(m_recorder.get(), &SessionRecorder::changed, this, &ZaveSession::enginesChanged);
    connect(m_recordingPlayer.get(), &SessionRecordingPlayer::changed, this, &ZaveSession::enginesChanged);
    connect(m_transcriber.get(), &SessionTranscriber::changed, this, &ZaveSession::enginesChanged);

    installCallbacks();
    // The same choice of audio session as for the parts above, so the session listens to the one
    // its recorder and players were built on. It can be null here when the engine has none.
    subscribeToAudioSession(engines.audioSession ? engines.audioSession : m_audio->audioSession());
}

// Preparations still waiting on the store, which outlives the session, stop at their next
// step instead of reaching the decoders that go with it.
TeacherStore& ZaveSession::teacher() const { return m_teacherStore ? *m_teacherStore : TeacherStore::shared(); }

// The body runs before any member is destroyed, so the cancellations are set while the decoders
// and the separator still exist. The separation token exists only once one has been made, hence
// the check.
ZaveSession::~ZaveSession() {
    m_kitCancel.cancel();
    m_guitarCancel.cancel();
    // The separator's thread is waited for as the session goes: let a render end at its next check.
    if (m_separationCancel)
        m_separationCancel->cancel();
}

const AudioEngineReadout* ZaveSession::engineState() const { return m_audioEngine; }

// ---- Published state ----

void ZaveSession::setCore(VTSessionCore core) {
    // An equal value ends here with no signal, no save and no audio work, which also stops two-way
    // bindings from looping. On a change the value is stored before the signal, so slots already
    // read the new core, and the scheduling comes after they have run.
    if (m_core == core)
        return;
    m_core = std::move(core);
    emit coreChanged();
    coreWritten();
}

// The follow-up to a changed core, apart from the signal. While m_isObservingPlayback is set, a
// new position still reaches the screens through coreChanged, but nothing is scheduled. An edit
// written while the flag is set would go unscheduled too, so the flag must cover position reports
// only.
void ZaveSession::coreWritten() {
    // Playback position reports move the core many times a second: never a save or a reconfiguration.
    if (m_isObservingPlayback)
        return;
    schedulePersistence();
    scheduleAudioConfiguration();
}

// Unlike the core, the timeline has no exception for playback: a change always schedules both the
// save and the audio configuration.
void ZaveSession::setTimeline(VTMusicalTimeline timeline) {
    if (m_timeline == timeline)
        return;
    m_timeline = std::move(timeline);
    emit timelineChanged();
    schedulePersistence();
    scheduleAudioConfiguration();
}

// No value clears the message. Setting the same text twice emits once, so a repeated error is
// announced again only if the message was cleared or changed in between.
void ZaveSession::setErrorMessage(std::optional<QString> message) {
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void ZaveSession::setListeningCue(std::optional<QString> cue) {
    if (m_listeningCue == cue)
        return;
    m_listeningCue = std::move(cue);
    emit listeningCueChanged();
}

// Storage state, its message and the damage and backup flags describe the saved document and are
// not part of it. Their setters schedule no save, so reporting a storage problem does not start
// another write.
void ZaveSession::setStorageState(StorageState state) {
    if (m_storageState == state)
        return;
    m_storageState = state;
    emit storageStateChanged();
}

void ZaveSession::setStorageMessage(std::optional<QString> message) {
    if (m_storageMessage == message)
        return;
    m_storageMessage = std::move(message);
    emit storageMessageChanged();
}

void ZaveSession::setDocumentDamaged(bool damaged) {
    if (damaged == m_documentDamaged)
        return;
    m_documentDamaged = damaged;
    emit documentDamagedChanged();
}

void ZaveSession::setHasRecoverableBackup(bool has) {
    if (m_hasRecoverableBackup == has)
        return;
    m_hasRecoverableBackup = has;
    emit hasRecoverableBackupChanged();
}

// No value means no tool is presented. What is shown on screen, here and in the student panel, is
// announced but schedules no save.
void ZaveSession::setPresentedTool(std::optional<ZaveTool> tool) {
    if (m_presentedTool == tool)
        return;
    m_presentedTool = tool;
    emit presentedToolChanged();
}

void ZaveSession::setShowsStudentPanel(bool shows) {
    if (m_showsStudentPanel == shows)
        return;
    m_showsStudentPanel = shows;
    emit showsStudentPanelChanged();
}

// Only a different number emits. Going from 4 to 5 signals a reset, setting 5 again does not, so a
// caller asking for another reset has to pass a new number.
void ZaveSession::setKeyboardResetToken(quint64 token) {
    if (m_keyboardResetToken == token)
        return;
    m_keyboardResetToken = token;
    emit keyboardResetTokenChanged();
}

void ZaveSession::setPracticeBacking(std::optional<StandaloneSound> sound) {
    if (m_practiceBacking == sound)
        return;
    m_practiceBacking = sound;
    emit practiceBackingChanged();
}

// The level is stored as given, with no range applied here, and compared exactly: 0.5 to 0.51 is a
// change, 0.5 to 0.5 is not.
void ZaveSession::setPracticeBackingVolume(double volume) {
    if (m_practiceBackingVolume == volume)
        return;
    m_practiceBackingVolume = volume;
    emit practiceBackingVolumeChanged();
    // The backing's level is heard at once; it is not saved.
    syncAudioConfiguration();
}

void ZaveSession::setStandaloneSound(std::optional<StandaloneSound> sound) {
    if (m_standaloneSound == sound)
        return;
    m_standaloneSound = sound;
    emit standaloneSoundChanged();
}

void ZaveSession::setPlayingAssignedMaterial(bool playing) {
    if (m_playingAssignedMaterial == playing)
        return;
    m_playingAssignedMaterial = playing;
    emit playingAssignedMaterialChanged();
}

// The current groove schedules neither a save nor an audio configuration from here; a caller that
// needs either has to ask for it. The library below does schedule a save.
void ZaveSession::setGroove(std::optional<ZaveGroove> groove) {
    if (m_groove == groove)
        return;
    m_groove = std::move(groove);
    emit grooveChanged();
}

// The list is taken by value and moved in after the comparison, so a caller can move a large
// library in without a copy. The comparison must come first, as the moved-from list no longer
// holds its items.
void ZaveSession::setGrooveLibrary(std::vector<ZaveGroove> grooves) {
    if (m_grooveLibrary == grooves)
        return;
    m_grooveLibrary = std::move(grooves);
    emit grooveLibraryChanged();
    schedulePersistence();
}

void ZaveSession::setDrumKits(std::vector<ZaveDrumKit> kits) {
    if (m_drumKits == kits)
        return;
    m_drumKits = std::move(kits);
    emit drumKitsChanged();
    schedulePersistence();
}

// The id is saved but not checked against m_drumKits, and replacing the kits does not touch it.
// Code that removes the active kit has to update the id as well.
void ZaveSession::setActiveDrumKitID(std::optional<QUuid> id) {
    if (m_activeDrumKitID == id)
        return;
    m_activeDrumKitID = id;
    emit activeDrumKitIDChanged();
    schedulePersistence();
}

void ZaveSession::setKitMessage(std::optional<QString> message) {
    if (m_kitMessage == message)
        return;
    m_kitMessage = std::move(message);
    emit kitMessageChanged();
}

void ZaveSession::setPreparingKit(bool preparing) {
    if (m_isPreparingKit == preparing)
        return;
    m_isPreparingKit = preparing;
    emit isPreparingKitChanged();
}

// The tick is stored without a range check. It is a selection on screen, so it is not saved.
void ZaveSession::setSelectedCellTick(int tick) {
    if (m_selectedCellTick == tick)
        return;
    m_selectedCellTick = tick;
    emit selectedCellTickChanged();
}

void ZaveSession::setImports(std::vector<ZaveImportRecord> imports) {
    if (m_imports == imports)
        return;
    m_imports = std::move(imports);
    emit importsChanged();
    schedulePersistence();
}

void ZaveSession::setRhythmPane(const QString& pane) {
    // The choice is stored even when it is the pane already shown: an unset or unknown stored
    // value reads as the strum pane, and choosing it writes it down.
    if (m_rhythmPane != pane) {
        m_rhythmPane = pane;
        emit rhythmPaneChanged();
    }
    // The pane lives in QSettings, apart from the document, so no save of the session is
    // scheduled. The write comes after the signal, so slots should read the pane from the session
    // and not from the settings.
    QSettings().setValue(QLatin1String(rhythmPaneKey), pane);
}

void ZaveSession::setSelectedLane(DrumLane lane) {
    if (m_selectedLane == lane)
        return;
    m_selectedLane = lane;
    emit selectedLaneChanged();
}

void ZaveSession::setRhythmArticulationTool(ZaveArticulation tool) {
    if (m_rhythmArticulationTool == tool)
        return;
    m_rhythmArticulationTool = tool;
    emit rhythmArticulationToolChanged();
}

void ZaveSession::setEditorJump(std::optional<ZaveEditorJump> jump) {
    if (m_editorJump == jump)
        return;
    m_editorJump = jump;
    emit editorJumpChanged();
}

// Like the preview and the undo step below, the composition is announced without scheduling a
// save.
void ZaveSession::setComposition(ZaveComposition composition) {
    if (m_composition == composition)
        return;
    m_composition = std::move(composition);
    emit compositionChanged();
}

void ZaveSession::setProgressionPreview(std::optional<ZaveProgressionPreview> preview) {
    if (m_progressionPreview == preview)
        return;
    m_progressionPreview = std::move(preview);
    emit progressionPreviewChanged();
}

// Holds at most one step: a new undo replaces the previous one, and no value means there is
// nothing to undo.
void ZaveSession::setProgressionUndo(std::optional<ZaveProgressionUndo> undo) {
    if (m_progressionUndo == undo)
        return;
    m_progressionUndo = std::move(undo);
    emit progressionUndoChanged();
}

void ZaveSession::setStrumLibrary(std::vector<ZaveStrumPattern> strums) {
    if (m_strumLibrary == strums)
        return;
    m_strumLibrary = std::move(strums);
    emit strumLibraryChanged();
    schedulePersistence();
}

void ZaveSession::setGuitarSamples(std::vector<ZaveGuitarSample> samples) {
    if (m_guitarSamples == samples)
        return;
    m_guitarSamples = std::move(samples);
    emit guitarSamplesChanged();
    guitarSamplesWritten();
}

// Runs after the list is stored, so the preparation sees the new samples. It also runs when the
// list has become empty, unlike the library's follow-up, which skips the preparation without
// samples.
void ZaveSession::guitarSamplesWritten() {
    schedulePersistence();
    prepareGuitarRecordings();
}

void ZaveSession::setGuitarSoundMessage(std::optional<QString> message) {
    if (m_guitarSoundMessage == message)
        return;
    m_guitarSoundMessage = std::move(message);
    emit guitarSoundMessageChanged();
}

void ZaveSession::setPreparingGuitar(bool preparing) {
    if (m_isPreparingGuitar == preparing)
        return;
    m_isPreparingGuitar = preparing;
    emit isPreparingGuitarChanged();
}

void ZaveSession::setRecordings(std::vector<ZaveRecording> recordings) {
    if (m_recordings == recordings)
        return;
    m_recordings = std::move(recordings);
    emit recordingsChanged();
    schedulePersistence();
}

// Captures that can be recovered are only announced, while the finished recordings above are part
// of what is saved.
void ZaveSession::setRecoverableCaptures(std::vector<ZaveCaptureManifest> captures) {
    if (m_recoverableCaptures == captures)
        return;
    m_recoverableCaptures = std::move(captures);
    emit recoverableCapturesChanged();
}

void ZaveSession::setRecordingMessage(std::optional<QString> message) {
    if (m_recordingMessage == message)
        return;
    m_recordingMessage = std::move(message);
    emit recordingMessageChanged();
}

void ZaveSession::setTranscriptionMessage(std::optional<QString> message) {
    if (m_transcriptionMessage == message)
        return;
    m_transcriptionMessage = std::move(message);
    emit transcriptionMessageChanged();
}

void ZaveSession::setLessonQuestions(std::vector<ZaveLessonQuestion> questions) {
    if (m_lessonQuestions == questions)
        return;
    m_lessonQuestions = std::move(questions);
    emit lessonQuestionsChanged();
    schedulePersistence();
}

void ZaveSession::setLessonDrafts(std::vector<LessonWrapUpDraft> drafts) {
    if (m_lessonDrafts == drafts)
        return;
    m_lessonDrafts = std::move(drafts);
    emit lessonDraftsChanged();
    schedulePersistence();
}

// No value means no lesson is active. The id is saved like the drafts but not checked against
// them, so code that removes a draft has to move the id itself.
void ZaveSession::setActiveLessonID(std::optional<QUuid> id) {
    if (m_activeLessonID == id)
        return;
    m_activeLessonID = id;
    emit activeLessonIDChanged();
    schedulePersistence();
}

void ZaveSession::setKeptLessons(std::vector<KeptLessonWrapUp> kept) {
    if (m_keptLessons == kept)
        return;
    m_keptLessons = std::move(kept);
    emit keptLessonsChanged();
    schedulePersistence();
}

void ZaveSession::setPracticeJournal(ZavePracticeJournal journal) {
    if (m_practiceJournal == journal)
        return;
    m_practiceJournal = std::move(journal);
    emit practiceJournalChanged();
    schedulePersistence();
}

// Which practice is running is not saved from here, while the journal above is. Starting or ending
// a run therefore reaches the document only through what it writes to the journal.
void ZaveSession::setRunningPracticeID(std::optional<QUuid> id) {
    if (m_runningPracticeID == id)
        return;
    m_runningPracticeID = id;
    emit runningPracticeIDChanged();
}

void ZaveSession::setPracticeMessage(std::optional<QString> message) {
    if (m_practiceMessage == message)
        return;
    m_practiceMessage = std::move(message);
    emit practiceMessageChanged();
}

void ZaveSession::setPracticeTasks(std::vector<ZavePracticeTask> tasks) {
    if (m_practiceTasks == tasks)
        return;
    m_practiceTasks = std::move(tasks);
    emit practiceTasksChanged();
    schedulePersistence();
}

void ZaveSession::setRoutines(std::vector<ZaveRoutine> routines) {
    if (m_routines == routines)
        return;
    m_routines = std::move(routines);
    emit routinesChanged();
    schedulePersistence();
}

void ZaveSession::setSavedSetups(std::vector<ZaveSavedSetup> setups) {
    if (m_savedSetups == setups)
        return;
    m_savedSetups = std::move(setups);
    emit savedSetupsChanged();
    schedulePersistence();
}

void ZaveSession::setAssets(std::vector<ZaveAsset> assets) {
    if (m_assets == assets)
        return;
    m_assets = std::move(assets);
    emit assetsChanged();
    schedulePersistence();
}

void ZaveSession::setAudioLibrary(ZaveAudioLibrary library) {
    if (m_audioLibrary == library)
        return;
    // The exchange keeps the old library for the comparison in audioLibraryWritten. By the time
    // the signal goes out the new one is in place.
    ZaveAudioLibrary previous = std::exchange(m_audioLibrary, std::move(library));
    emit audioLibraryChanged();
    audioLibraryWritten(previous);
}

void ZaveSession::audioLibraryWritten(const ZaveAudioLibrary& previous) {
    // Every change is saved, but only a change in the items prepares the guitar again. With two
    // samples, adding an item does both; with no samples, or when another part of the library
    // changed, only the save is scheduled.
    schedulePersistence();
    // New or changed items change what the guitar recordings decode from.
    if (m_audioLibrary.items != previous.items && !m_guitarSamples.empty())
        prepareGuitarRecordings();
}

// The waveforms are announced but not saved from here. The comparison covers the whole table, so
// it is better to set several waveforms in one call than one by one.
void ZaveSession::setWaveforms(WaveformTable waveforms) {
    if (m_waveforms == waveforms)
        return;
    m_waveforms = std::move(waveforms);
    emit waveformsChanged();
}

void ZaveSession::setAudioImportMessage(std::optional<QString> message) {
    if (m_audioImportMessage == message)
        return;
    m_audioImportMessage = std::move(message);
    emit audioImportMessageChanged();
}

// Each different value emits, however small the step, so the caller's reporting rate is the rate
// at which the screens update. Falling back to an earlier value is accepted too, which lets a new
// import start over.
void ZaveSession::setAudioImportProgress(double progress) {
    if (m_audioImportProgress == progress)
        return;
    m_audioImportProgress = progress;
    emit audioImportProgressChanged();
}

void ZaveSession::setImportingAudio(bool importing) {
    if (m_isImportingAudio == importing)
        return;
    m_isImportingAudio = importing;
    emit isImportingAudioChanged();
}

void ZaveSession::setSeparatingAudio(bool separating) {
    if (m_isSeparatingAudio == separating)
        return;
    m_isSeparatingAudio = separating;
    emit isSeparatingAudioChanged();
}

void ZaveSession::setSeparationProgress(double progress) {
    if (m_separationProgress == progress)
        return;
    m_separationProgress = progress;
    emit separationProgressChanged();
}

// No value means no playback is waiting. The request lasts only as long as the session and is not
// saved.
void ZaveSession::setPendingAudioPlayback(std::optional<PendingAudioPlayback> pending) {
    if (m_pendingAudioPlayback == pending)
        return;
    m_pendingAudioPlayback = pending;
    emit pendingAudioPlaybackChanged();
}

void ZaveSession::setChartLibrary(ZaveChartLibrary library) {
    if (m_chartLibrary == library)
        return;
    m_chartLibrary = std::move(library);
    emit chartLibraryChanged();
    schedulePersistence();
}

// Only says that an import is under way, so it is not saved; the imported result is saved through
// setChartLibrary.
void ZaveSession::setImportingChart(bool importing) {
    if (m_isImportingChart == importing)
        return;
    m_isImportingChart = importing;
    emit isImportingChartChanged();
}

// ---- QML views of optional values ----

QVariant ZaveSession::errorMessageValue() const { return sessionOptionalValue(m_errorMessage); }
QVariant ZaveSession::listeningCueValue() const { return sessionOptionalValue(m_listeningCue); }
QVariant ZaveSession::storageMessageValue() const { return sessionOptionalValue(m_storageMessage); }
// QML gets the tool's raw value and not the enum itself, so comparisons there have to use the same
// raw values.
QVariant ZaveSession::presentedToolValue() const {
    return m_presentedTool ? QVariant(zavetools::rawValue(*m_presentedTool)) : QVariant();
}
QVariant ZaveSession::practiceBackingValue() const { return sessionOptionalValue(m_practiceBacking); }
QVariant ZaveSession::standaloneSoundValue() const { return sessionOptionalValue(m_standaloneSound); }
QVariant ZaveSession::grooveValue() const { return sessionOptionalValue(m_groove); }
QVariant ZaveSession::activeDrumKitIDValue() const { return sessionOptionalValue(m_activeDrumKitID); }
QVariant ZaveSession::kitMessageValue() const { return sessionOptionalValue(m_kitMessage); }
QVariant ZaveSession::editorJumpValue() const { return sessionOptionalValue(m_editorJump); }
QVariant ZaveSession::progressionPreviewValue() const { return sessionOptionalValue(m_progressionPreview); }
QVariant ZaveSession::progressionUndoValue() const { return sessionOptionalValue(m_progressionUndo); }
QVariant ZaveSession::guitarSoundMessageValue() const { return sessionOptionalValue(m_guitarSoundMessage); }
QVariant ZaveSession::recordingMessageValue() const { return sessionOptionalValue(m_recordingMessage); }
QVariant ZaveSession::transcriptionMessageValue() const { return sessionOptionalValue(m_transcriptionMessage); }
// An absent id arrives in QML as undefined and not as a null UUID.
QVariant ZaveSession::activeLessonIDValue() const { return sessionOptionalValue(m_activeLessonID); }
QVariant ZaveSession::runningPracticeIDValue() const { return sessionOptionalValue(m_runningPracticeID); }
QVariant ZaveSession::practiceMessageValue() const { return sessionOptionalValue(m_practiceMessage); }
QVariant ZaveSession::audioImportMessageValue() const { return sessionOptionalValue(m_audioImportMessage); }
QVariant ZaveSession::pendingAudioPlaybackValue() const { return sessionOptionalValue(m_pendingAudioPlayback); }
