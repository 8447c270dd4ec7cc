#pragma once

// The one live session of the app, on the GUI thread: every piece of state the screens show
// or edit, the engines it owns, and the saved document kept in step with every edit through a
// debounced, revision-checked save and a guarded start-up load.
//
// Every published property is a Q_PROPERTY with a change signal. Writing a new value through
// its setter emits the signal and then runs the property's observer (a debounced save, an
// audio reconfiguration, ...); writing the value it already holds does neither. Optional
// values reach QML as a QVariant that is null when absent.

#include "Common/Clock.h"
#include "Veltrane/Audio/AudioEngineInterface.h"
#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"
#include "Veltrane/Model/DrumLane.h"
#include "Veltrane/Model/VTSessionCore.h"
#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Harmony/ZaveProgression.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Practice/ZavePracticeRun.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Stems/ZaveGeneratedStemGroup.h"
#include "Veltrane/Stems/ZaveSeparationFiles.h"
#include "Veltrane/Store/ZaveDocument.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ZaveAudioEngine;
class ZavePlayheadState;
class ZaveKitDecoder;
class ZaveStore;
class TeacherStore;
struct ZaveDecodedGuitarSample;
struct ZaveStoreLoad;

namespace platform {
class AudioSession;
}

// A request that an editor screen opens the editor of a target. Raw values are the case names.
enum class ZaveEditorTarget { drums, click, drone, progression, strum, gate };

template <>
struct common::json::EnumTable<ZaveEditorTarget> {
    static constexpr EnumEntry<ZaveEditorTarget> entries[] = {
        {ZaveEditorTarget::drums, "drums"},
        {ZaveEditorTarget::click, "click"},
        {ZaveEditorTarget::drone, "drone"},
        {ZaveEditorTarget::progression, "progression"},
        {ZaveEditorTarget::strum, "strum"},
        {ZaveEditorTarget::gate, "gate"},
    };
};

struct ZaveEditorJump {
    QUuid id;
    ZaveEditorTarget target = ZaveEditorTarget::drums;

    bool operator==(const ZaveEditorJump&) const = default;
};

// Whether a teacher lesson recording holds the microphone; false until the teacher library exists.
struct SessionTeacherMicrophone {
    std::function<bool()> lessonRecording = [] { return false; };          // its recordingID is set
    std::function<bool()> lessonMicrophoneIsRecording = [] { return false; };
};

// The engines the session owns. Any left empty gets its stand-in.
struct SessionEngines {
    std::unique_ptr<AudioEngineInterface> audio;
    std::unique_ptr<SessionStemPlayer> stemPlayer;
    std::unique_ptr<SessionRecorder> recorder;
    std::unique_ptr<SessionRecordingPlayer> recordingPlayer;
    std::unique_ptr<SessionTranscriber> transcriber;
    std::unique_ptr<SessionTuner> tuner;
    std::unique_ptr<SessionAudioInspector> audioInspector;
    std::unique_ptr<ZaveSeparationFiles> separator;
    // The audio session of the audio engine, whose interruptions, route changes and resets
    // stop everything: the process's shared one when none is given.
    platform::AudioSession* audioSession = nullptr;
    SessionTeacherMicrophone teacher;
    // The teacher library the teacher screens work on: the app's shared store when none is given.
    TeacherStore* teacherStore = nullptr;
};

class ZaveSession : public QObject {
    Q_OBJECT

    // Session core and storage.
    Q_PROPERTY(VTSessionCore core READ core WRITE setCore NOTIFY coreChanged)
    Q_PROPERTY(VTMusicalTimeline timeline READ timeline WRITE setTimeline NOTIFY timelineChanged)
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(QVariant listeningCue READ listeningCueValue NOTIFY listeningCueChanged)
    Q_PROPERTY(StorageState storageState READ storageState NOTIFY storageStateChanged)
    Q_PROPERTY(QVariant storageMessage READ storageMessageValue NOTIFY storageMessageChanged)
    Q_PROPERTY(bool hasRecoverableBackup READ hasRecoverableBackup NOTIFY hasRecoverableBackupChanged)
    Q_PROPERTY(bool didLoad READ didLoad NOTIFY didLoadChanged)

    // App shell.
    Q_PROPERTY(QVariant presentedTool READ presentedToolValue NOTIFY presentedToolChanged)
    Q_PROPERTY(bool showsStudentPanel READ showsStudentPanel WRITE setShowsStudentPanel NOTIFY showsStudentPanelChanged)
    Q_PROPERTY(quint64 keyboardResetToken READ keyboardResetToken NOTIFY keyboardResetTokenChanged)

    // Transport, tempo and mixer.
    Q_PROPERTY(QVariant practiceBacking READ practiceBackingValue NOTIFY practiceBackingChanged)
    Q_PROPERTY(double practiceBackingVolume READ practiceBackingVolume WRITE setPracticeBackingVolume NOTIFY practiceBackingVolumeChanged)
    Q_PROPERTY(QVariant standaloneSound READ standaloneSoundValue NOTIFY standaloneSoundChanged)
    Q_PROPERTY(bool playingAssignedMaterial READ playingAssignedMaterial WRITE setPlayingAssignedMaterial NOTIFY playingAssignedMaterialChanged)

    // Grooves, drum kits and the rhythm screen.
    Q_PROPERTY(QVariant groove READ grooveValue NOTIFY grooveChanged)
    Q_PROPERTY(std::vector<ZaveGroove> grooveLibrary READ grooveLibrary WRITE setGrooveLibrary NOTIFY grooveLibraryChanged)
    Q_PROPERTY(std::vector<ZaveDrumKit> drumKits READ drumKits WRITE setDrumKits NOTIFY drumKitsChanged)
    Q_PROPERTY(QVariant activeDrumKitID READ activeDrumKitIDValue NOTIFY activeDrumKitIDChanged)
    Q_PROPERTY(QVariant kitMessage READ kitMessageValue NOTIFY kitMessageChanged)
    Q_PROPERTY(bool isPreparingKit READ isPreparingKit WRITE setPreparingKit NOTIFY isPreparingKitChanged)
    Q_PROPERTY(int selectedCellTick READ selectedCellTick WRITE setSelectedCellTick NOTIFY selectedCellTickChanged)
    Q_PROPERTY(std::vector<ZaveImportRecord> imports READ imports WRITE setImports NOTIFY importsChanged)
    Q_PROPERTY(QString rhythmPane READ rhythmPane WRITE setRhythmPane NOTIFY rhythmPaneChanged)
    Q_PROPERTY(DrumLane selectedLane READ selectedLane WRITE setSelectedLane NOTIFY selectedLaneChanged)
    Q_PROPERTY(ZaveArticulation rhythmArticulationTool READ rhythmArticulationTool WRITE setRhythmArticulationTool NOTIFY rhythmArticulationToolChanged)
    Q_PROPERTY(QVariant editorJump READ editorJumpValue NOTIFY editorJumpChanged)

    // Harmony, strum and guitar.
    Q_PROPERTY(ZaveComposition composition READ composition NOTIFY compositionChanged)
    Q_PROPERTY(QVariant progressionPreview READ progressionPreviewValue NOTIFY progressionPreviewChanged)
    Q_PROPERTY(QVariant progressionUndo READ progressionUndoValue NOTIFY progressionUndoChanged)
    Q_PROPERTY(std::vector<ZaveStrumPattern> strumLibrary READ strumLibrary WRITE setStrumLibrary NOTIFY strumLibraryChanged)
    Q_PROPERTY(std::vector<ZaveGuitarSample> guitarSamples READ guitarSamples WRITE setGuitarSamples NOTIFY guitarSamplesChanged)
    Q_PROPERTY(QVariant guitarSoundMessage READ guitarSoundMessageValue NOTIFY guitarSoundMessageChanged)
    Q_PROPERTY(bool isPreparingGuitar READ isPreparingGuitar WRITE setPreparingGuitar NOTIFY isPreparingGuitarChanged)

    // Tuner, recorder and lessons.
    Q_PROPERTY(std::vector<ZaveRecording> recordings READ recordings WRITE setRecordings NOTIFY recordingsChanged)
    Q_PROPERTY(std::vector<ZaveCaptureManifest> recoverableCaptures READ recoverableCaptures NOTIFY recoverableCapturesChanged)
    Q_PROPERTY(QVariant recordingMessage READ recordingMessageValue NOTIFY recordingMessageChanged)
    Q_PROPERTY(QVariant transcriptionMessage READ transcriptionMessageValue NOTIFY transcriptionMessageChanged)
    Q_PROPERTY(std::vector<ZaveLessonQuestion> lessonQuestions READ lessonQuestions WRITE setLessonQuestions NOTIFY lessonQuestionsChanged)
    Q_PROPERTY(std::vector<LessonWrapUpDraft> lessonDrafts READ lessonDrafts WRITE setLessonDrafts NOTIFY lessonDraftsChanged)
    Q_PROPERTY(QVariant activeLessonID READ activeLessonIDValue NOTIFY activeLessonIDChanged)
    Q_PROPERTY(std::vector<KeptLessonWrapUp> keptLessons READ keptLessons WRITE setKeptLessons NOTIFY keptLessonsChanged)

    // Practice, setups and files.
    Q_PROPERTY(ZavePracticeJournal practiceJournal READ practiceJournal WRITE setPracticeJournal NOTIFY practiceJournalChanged)
    Q_PROPERTY(QVariant runningPracticeID READ runningPracticeIDValue NOTIFY runningPracticeIDChanged)
    Q_PROPERTY(QVariant practiceMessage READ practiceMessageValue NOTIFY practiceMessageChanged)
    Q_PROPERTY(std::vector<ZavePracticeTask> practiceTasks READ practiceTasks WRITE setPracticeTasks NOTIFY practiceTasksChanged)
    Q_PROPERTY(std::vector<ZaveRoutine> routines READ routines WRITE setRoutines NOTIFY routinesChanged)
    Q_PROPERTY(std::vector<ZaveSavedSetup> savedSetups READ savedSetups WRITE setSavedSetups NOTIFY savedSetupsChanged)
    Q_PROPERTY(std::vector<ZaveAsset> assets READ assets WRITE setAssets NOTIFY assetsChanged)

    // Audio library, stems and charts.
    Q_PROPERTY(ZaveAudioLibrary audioLibrary READ audioLibrary WRITE setAudioLibrary NOTIFY audioLibraryChanged)
    Q_PROPERTY(WaveformTable waveforms READ waveforms WRITE setWaveforms NOTIFY waveformsChanged)
    Q_PROPERTY(QVariant audioImportMessage READ audioImportMessageValue NOTIFY audioImportMessageChanged)
    Q_PROPERTY(double audioImportProgress READ audioImportProgress WRITE setAudioImportProgress NOTIFY audioImportProgressChanged)
    Q_PROPERTY(bool isImportingAudio READ isImportingAudio WRITE setImportingAudio NOTIFY isImportingAudioChanged)
    Q_PROPERTY(bool isSeparatingAudio READ isSeparatingAudio WRITE setSeparatingAudio NOTIFY isSeparatingAudioChanged)
    Q_PROPERTY(double separationProgress READ separationProgress WRITE setSeparationProgress NOTIFY separationProgressChanged)
    Q_PROPERTY(QVariant pendingAudioPlayback READ pendingAudioPlaybackValue NOTIFY pendingAudioPlaybackChanged)
    Q_PROPERTY(ZaveChartLibrary chartLibrary READ chartLibrary WRITE setChartLibrary NOTIFY chartLibraryChanged)
    Q_PROPERTY(bool isImportingChart READ isImportingChart WRITE setImportingChart NOTIFY isImportingChartChanged)

    // The engines; their change notifications are forwarded as `enginesChanged`. The audio
    // engine itself is not among them: scenes get only read-only state of it.
    Q_PROPERTY(SessionStemPlayer* stemPlayer READ stemPlayer CONSTANT)
    Q_PROPERTY(SessionRecorder* recorder READ recorder CONSTANT)
    Q_PROPERTY(SessionRecordingPlayer* recordingPlayer READ recordingPlayer CONSTANT)
    Q_PROPERTY(SessionTranscriber* transcriber READ transcriber CONSTANT)
    Q_PROPERTY(SessionTuner* tuner READ tuner CONSTANT)

public:
    enum class StorageState { loading, saved, saving, failed, recoveryRequired };
    Q_ENUM(StorageState)

    // A sound that plays without the musical timeline.
    enum class StandaloneSound { click, drone, both, keys, basicRock };
    Q_ENUM(StandaloneSound)

    // An audio project, and optionally one of its tracks, waiting for its audio.
    struct PendingAudioPlayback {
        QUuid projectID;
        std::optional<QUuid> auditionID;
        bool operator==(const PendingAudioPlayback&) const = default;
    };

    using WaveformTable = QHash<QUuid, ZaveWaveform>;

    static constexpr std::chrono::milliseconds persistenceDelay{300};
    // The user default that remembers the rhythm pane.
    static constexpr const char* rhythmPaneKey = "practice-rhythm-pane";

    // `store` must outlive the session. Loads nothing: the first window calls loadSavedMusic().
    explicit ZaveSession(ZaveStore& store, SessionEngines engines = {},
                         common::Clock& clock = common::Clock::shared(), QObject* parent = nullptr);
    ~ZaveSession() override;

    // ---- Persistence ----
    // Request a save of the current state, 0.3 s after the last request of a burst.
    void schedulePersistence();
    // Save the current state at once and wait for the outcome.
    QCoro::Task<> saveNow();
    // What the app entry awaits before it quits: a take is stopped and kept, then any pending
    // save is written at once.
    QCoro::Task<> prepareToQuit();

    // ---- Start-up load and recovery ----
    QCoro::Task<> loadSavedMusic();
    QCoro::Task<> recoverPreviousSave();
    // The load found zave.json damaged: keeps it in Recoveries/ and starts with empty music.
    // Does nothing unless the last load found the file damaged.
    QCoro::Task<> startWithEmptyMusic();

    // ---- Document apply and snapshot ----
    ZaveDocument snapshot() const;
    // Whether the state the session holds is `document`, its time stamp aside; copies nothing.
    bool matchesDocument(const ZaveDocument& document) const;
    // Throws; on failure nothing changes.
    void apply(const ZaveDocument& document);
    // The musical workspace as a saved setup captures it.
    ZaveWorkspace currentWorkspace() const;

    // ---- Audio reconfiguration ----
    void scheduleAudioConfiguration();
    // Hands the session's playback configuration to the audio engine. willPlay absent means:
    // as the transport is now.
    void syncAudioConfiguration(std::optional<bool> willPlay = std::nullopt);
    // Opens the audio system and readies the sounds of the first Play; the app asks once its
    // first frame is up, so that neither delays it.
    void warmUpAudio();
    // Stops everything that sounds or records.
    void stop();
    // The recorder's "Stop backing": everything that sounds stops, a take keeps recording.
    void stopBacking();

    // ---- Transport ----
    // Plays the chosen practice backing, else the drum grid and full mix; preferDrumGrid drops
    // the backing first. Nothing happens before the first load, in storage recovery or while
    // the microphone is in use.
    void play(bool preferDrumGrid);
    // Non-finite values are ignored; others are kept within 30 … 240 BPM, fraction and all.
    void setTempo(double bpm);
    // Both ids: loop those measures (a loop the timeline cannot resolve changes nothing).
    // Either missing: no loop, the whole timeline once.
    void setLoop(const std::optional<QString>& firstMeasureID, const std::optional<QString>& lastMeasureID);
    std::optional<VTMeasure> selectedMeasure() const;
    std::optional<VTWholeMeasure> wholeMeasure() const;
    // One-based; 1 when the selected measure is not in the timeline.
    int selectedMeasureNumber() const;
    // "Measure N" for what sounds now, else "Stopped".
    QString soundingMeasureLabel() const;
    // "Loop · measures A–B", else "All measures · once".
    QString loopLabel() const;

    // ---- Practice backing and standalone sounds ----
    // Plays one sound alone, replacing whatever plays; a backing other than this sound is dropped.
    void playStandalone(StandaloneSound sound);
    // Back to the drum grid and full mix; it sounds only if the transport runs.
    void chooseFullMix();
    // Back to the drum grid and full mix, and makes sure it plays.
    void playFullMix();
    // What Play sounds: the chosen backing, else the standalone sound, else the full mix.
    QString playbackSourceLabel() const;
    static QString playbackSourceLabel(std::optional<StandaloneSound> sound);

    // ---- Mixer layers ----
    // Each addresses the first layer with the id; "Keyboard" stands for "Progression". An id
    // that names no layer, or a non-finite level or tone, changes nothing; level and tone are
    // kept within 0 … 1. A change of level, tone, mute or solo is a mixer-only edit: the layer
    // is checked alone, mixerChanged() is emitted in place of coreChanged(), the engine is
    // handed the mixer at once and the edit is saved as one change; switching a layer on or
    // off is a core edit.
    void toggleLayer(const QString& id, bool VTAudioLayer::*field);
    void enableLayer(const QString& id);
    void setLayerLevel(const QString& id, double value);
    void setLayerTone(const QString& id, double value);
    // Enabled layers the engine plays from the timeline: drums, click, drone, progression, strum.
    int enabledLayerCount() const;

    // ---- Edit paths ----
    // The single path that changes the composition; a result that does not validate is
    // refused with the failed-edit message.
    void editComposition(const std::function<void(ZaveComposition&)>& edit);
    // Edits the core, keeping what the saved document must hold: tempo within 30 … 240 BPM,
    // keyboard octave 0 … 8, pitch classes 0 … 11; a core that no longer fits the timeline is
    // refused with the failed-edit message.
    void editCore(const std::function<void(VTSessionCore&)>& edit);

    // ---- Progression sound and drone source ----
    // Whether the drone follows the progression: the user's choice when one stands, else
    // whether the progression or strum plays.
    bool droneFollowsProgression() const { return m_droneSourceOverride.value_or(m_droneProgressionActive); }
    // What the mixer sounds of the progression: the drone while it follows the progression and
    // a drone layer is on, the keys while a progression layer is on.
    ZaveProgressionSound progressionSound() const;
    // Stores the sound in the harmony and switches every drone and progression layer to match;
    // drone and both also make the drone follow the progression. Nothing happens before the
    // first load or in storage recovery.
    void chooseProgressionSound(ZaveProgressionSound sound);
    // The user's drone source: it stands at once, also before the first load, and is stored in
    // the harmony through the composition edit path.
    void setDroneFollowsProgression(bool follows);

    // ---- Harmony edits, tried chords, restyle and auditions (ZaveSessionHarmonyEdits.cpp) ----
    // The progression editor's write of one edited step: drops any tried step first, then
    // replaces the step with the same id through the composition edit path.
    void useProgressionStep(const ZaveProgressionStep& step);
    // Plays a changed selected step in the running loop without saving it. Nothing happens
    // unless a sound may start, the transport runs, the step is the selected one and the
    // harmony with it validates.
    void tryProgressionStep(const ZaveProgressionStep& step);
    // Writes the tried step when it still fits the harmony; otherwise drops it.
    void keepProgressionPreview();
    // Restyles every in-key step after keeping a backup setup; one level of undo.
    void styleProgression(ZaveChordLevel level, ZaveOpenFamily family);
    // Puts back the steps of the last restyle while the key and the restyled steps are unchanged.
    void undoProgressionStyle();
    // Sounds MIDI notes once over whatever plays, on the keys or the nylon guitar.
    void hearChord(const std::vector<int>& notes, bool sequential, bool guitar);
    // A colour chord at the selected step: tried in the running loop, else heard between its
    // neighbours.
    void hearHarmonyColor(const ZaveHarmonySuggestion& suggestion);
    // The drone pad: degree 0 … 6, the tonic an octave up, and the inversion cycle of the pad
    // already sounding.
    void selectHarmonyDegree(int degree, bool octaveUp);
    // The harmony's keys flag and the mixer's progression layer, switched together.
    void setProgressionKeysEnabled(bool enabled);
    // Plays a scale or arpeggio at the session tempo over whatever plays.
    void hearScale(const std::vector<int>& notes, const QStringList& spots, double beatsPerNote, bool guitar);
    // Ends a chord, scale or lens preview; the transport plays on.
    void stopPreview();
    // Makes a copy of a built-in starter the composition's strum, as the student's own pattern.
    void useStrumStarter(const QString& id);

    // ---- Ear training and the practice drone pads (ZaveSessionEarAndDrone.cpp) ----
    // Each is an edit of the harmony through the composition edit path.
    // Saves the answer (an interval index), counts the attempt and, when right, the success.
    void answerEar(int index);
    // A new pair (lower note MIDI 48 … 67, interval 0 … 12); the answer goes, the score stays.
    void nextEarQuestion();
    // Score 0 / 0 and a new pair; the reflection stays.
    void resetEarPractice();
    void setEarReflection(const QString& text);
    // A note pad: the note's degree in the key, or a key of the same palette on that note.
    // Both pads set root position and the tonic's own octave.
    void chooseDroneNote(int pitchClass);
    void chooseDroneDegree(int degree);
    void setDroneSingleNote(bool singleNote);

    // ---- Saved strums ----
    // Makes the saved pattern with this id the composition's strum, as an exact copy, so a
    // later save of the strum updates that entry. An id the library lacks changes nothing.
    void useStrum(const QUuid& id);
    // Keeps the composition's strum in the library: in place when the library holds its id,
    // else appended. A starter is first renamed to a copy of its own ("My …", new id).
    void saveStrum();
    // Keeps pasted text as a stored asset with an import record, then reads a strum code from
    // it into the library; a text that holds no code keeps its asset and record all the same.
    QCoro::Task<> importStrumText(QString text);

    // ---- Saved setups ----
    void saveSetup(const QString& title);
    void renameSetup(const QUuid& id, const QString& title);
    void deleteSetup(const QUuid& id);
    void restoreSetup(const QUuid& id);
    bool recallSetup(const QUuid& id, bool progressionOnly);

    // ---- Start-up tidy ----
    QCoro::Task<> recoverFileImports();
    QCoro::Task<> refreshRecoverableCaptures();
    QCoro::Task<> recoverAudioImports();
    QCoro::Task<> refreshPreviouslyUnsupportedKits();
    // Adds a stored asset to `assets` unless one with its id is there.
    void appendAssetOnce(const ZaveAsset& asset);
    // Adds a stored audio asset and a library item for it, once.
    void registerAudio(const ZaveAsset& asset);
    // Adds a generated stem group to the library; throws when it does not fit, changing nothing.
    void registerGeneratedStems(const ZaveGeneratedStemGroup& group);

    // ---- Audio library ----
    // Keeps each file as an untouched original, registers, saves, acknowledges and inspects
    // it, one after another; returns at once. Nothing starts before the load, in recovery,
    // during an import, inspection or separation.
    void importAudio(const QStringList& paths);
    // Stops the batch after the current copy, or a decoding at its next chunk.
    void cancelAudioImport();
    // Decodes the item's original again (never from the cache), as a task of its own.
    void inspectAudio(const QUuid& itemID);
    // Fills `waveforms` for the asset from the cache, once.
    QCoro::Task<> loadWaveform(QUuid assetID);
    // The one path that changes an audio item: the change is dropped silently when the
    // library no longer validates.
    void editAudioItem(const QUuid& id, const std::function<void(ZaveAudioItem&)>& change);
    void selectAudioProject(const QUuid& id);
    std::optional<ZaveStemProject> selectedAudioProject() const;
    // "Preparing · …" while a project playback waits for its audio, else the stem player's status.
    QString importedAudioStatus() const;
    bool hasAudioImportTask() const { return m_hasAudioImportTask; }
    // Slices: kept on the item (at most 128), made a stem project or a one-sample kit, played.
    void keepAudioSlice(const ZaveAudioRegion& slice, const QUuid& audioID);
    void assignAudioSlice(const ZaveAudioRegion& slice, const QUuid& audioID, ZaveStemRole role);
    void useSliceInRhythm(const ZaveAudioRegion& slice, const QUuid& audioID, const QString& role);
    QCoro::Task<> playAudioSlice(ZaveAudioRegion slice, QUuid audioID, bool inContext);
    // Stops a slice or project preview: the play request moves on, nothing pending starts.
    void stopAudioPreview() { stopAudioProjectPlayback(); }

    // ---- Stem projects ----
    // The one path that changes a stem project (removed ones included): the changed copy is
    // validated against the library items, a failure becomes the audio status line. A change
    // that is not `mixOnly` first stops a playback of that project; a mix change reaches it.
    void editAudioProject(const QUuid& id, bool mixOnly, const std::function<void(ZaveStemProject&)>& change);
    // A new project, selected, with the audio workspace brought up.
    void newAudioProject(const std::optional<QUuid>& originalID);
    // Appends a track playing the whole of a live, inspected library item (at most 16 tracks).
    void addAudioTrack(const QUuid& projectID, const QUuid& audioID, ZaveStemRole role);
    // Plays the project, or auditions one of its tracks; asking again for an audition that is
    // pending or playing turns it off.
    QCoro::Task<> playAudioProject(QUuid projectID, std::optional<QUuid> audition);
    bool isAudioProjectActive(const QUuid& projectID) const;
    bool isAudioTrackAuditioning(const QUuid& projectID, const QUuid& trackID) const;

    // ---- Separation ----
    // Starts separating a live, inspected library item of at most 30 minutes into four stems;
    // does nothing, without a word, when it cannot start.
    void separateAudio(const QUuid& id);
    // Asks the running separation to stop at its next check.
    void cancelSeparation();
    // Keeps a chosen separation adapter manifest as an original and checks it; never installs it.
    QCoro::Task<> inspectSeparationManifest(QString path);
    // The separation model's status line.
    QString separationStatus() const { return m_separator->status(); }
    bool separationAvailable() const { return m_separator->modelURL().has_value(); }

    // ---- Recordings ----
    // Starts a take: a lesson take (with a lesson id) always records the microphone. Returns
    // once the take records or its start has failed.
    QCoro::Task<> beginRecording(std::optional<QUuid> lessonID, QString title, QString note,
                                 ZaveRecordingSource source);
    // Stores an interrupted capture as a recording, once.
    QCoro::Task<> recoverRecording(ZaveCaptureManifest manifest);
    // Plays a recording; asking for the one that plays stops it.
    QCoro::Task<> playRecording(QUuid id);
    // The audio file of a recording (removed ones too). Throws the store's error.
    QCoro::Task<QString> recordingURL(QUuid id);
    // A teacher lesson's kept recording through the takes' player: plays it (ending whatever
    // played), or stops it when it is the one playing. Nothing while a take or the microphone
    // runs; a missing file is told in the recording message.
    void toggleLessonAudio(const QUuid& lessonID);
    bool isPlayingAudio(const QUuid& id) const;
    // A given title or note is stored as typed.
    void updateRecording(const QUuid& id, const std::optional<QString>& title, const std::optional<QString>& note);
    // Soft removal: the recording, its asset and its file stay.
    void removeRecording(const QUuid& id);
    void restoreRecording(const QUuid& id);
    void openRecordingInAudio(const QUuid& id);

    // ---- Lesson transcription ----
    // Transcribes the wrap-up's recording, keeps the transcript with the recording and marks it
    // pending on the draft; the recap stays as it is. Reports through transcriptionMessage.
    QCoro::Task<> transcribeLesson(QUuid lessonID);
    // Replaces the recap with the pending transcript's words, only while the recap still reads
    // `expectedRecap` (what the student saw when choosing to use them).
    void useLessonTranscript(const QUuid& transcriptID, const QUuid& lessonID, const QString& expectedRecap);
    // Keeps the recap and drops the pending mark; the transcript stays with its recording.
    void dismissLessonTranscript(const QUuid& lessonID);

    // ---- Drum kits ----
    // No id: the built-in sound. An imported kit's id: that kit's samples are decoded in the
    // background and the kit becomes active once the engine has them; a newer choice drops
    // an older preparation.
    void useKit(const std::optional<QUuid>& id);
    // Leaves any imported kit and sounds the built-in kit; the kit message names it.
    void useBuiltInKit(ZaveBuiltInDrumKit kit);
    // Stamps a usable kit as prepared now.
    void prepareKit(const QUuid& id);
    // Soft removal: an active kit is left first, then the record gets its removal date.
    void removeKit(const QUuid& id);
    void restoreKit(const QUuid& id);

    // ---- Drum grid editing ----
    // Each is guarded (loaded, not in recovery) where it changes the groove; a change the
    // groove or timeline refuses sets the failed-edit message and changes nothing.
    void selectMeasure(const QString& measureID);
    void followPlayback();
    void toggleFollowPlayback();
    // The tap on a grid cell: selects lane and cell, then toggles or paints the current tool.
    void paintCell(const VTMeasureCell& cell, DrumLane lane);
    // The articulation of the selected measure's hit of the lane exactly at the tick.
    std::optional<ZaveArticulation> articulation(DrumLane lane, qint64 tick) const;
    // Every drum hit of the selected measure that a lane shows, in timeline order.
    struct LaneHit {
        DrumLane lane;
        qint64 tick;
        ZaveArticulation articulation;
    };
    std::vector<LaneHit> selectedMeasureHits() const;
    // Sets (none: clears) the selected cell of the selected lane.
    void setArticulation(std::optional<ZaveArticulation> articulation);
    // Hits of the lane strictly inside the cell of the selected measure.
    int hitsInside(DrumLane lane, const VTMeasureCell& cell) const;
    void setSubdivisions(qint64 count);
    void setBeatSubdivisions(qint64 count, qint64 pulse);
    void setSwing(double percent);
    void setGrooveTitle(const QString& title);
    void setGrooveNote(const QString& note);
    // Groove hits whose lane and articulation no drum voice sounds.
    int unsupportedGrooveHits() const;
    // Whether the lane can sound the articulation.
    static bool supports(DrumLane lane, ZaveArticulation articulation);

    // ---- Groove generation and measures ----
    // Installs a copy of the first library groove with the id; none changes nothing.
    void useGroove(const QUuid& id);
    // Regenerates the target measures (all when none are given) from a style.
    void generateGroove(std::optional<ZaveGrooveStyle> style, std::optional<double> detail, bool newVariation,
                        bool backup, const std::optional<std::vector<QString>>& targetMeasureIDs = std::nullopt);
    void newGroove(const VTMeter& meter);
    void addGrooveMeasure();
    void removeLastGrooveMeasure();

    // ---- Imported originals ----
    // Keeps the file first (asset and journal), then converts it into a strum pattern, a kit
    // record or a library groove; the import record tells the outcome.
    QCoro::Task<> preservePWAImport(QString path);
    // The stored file of an asset, or none (an unknown id, or a file the store refuses).
    QCoro::Task<std::optional<QString>> originalURL(QUuid assetID);
    // Writes the current groove as a groove payload into Exports; none on failure.
    QCoro::Task<std::optional<QString>> exportCurrentGroove();
    // Copies a stored or exported file to where the user chose; false (with the message
    // set) when it could not be written.
    bool saveCopy(const QString& source, const QString& destination);
    bool isImportingRhythm() const { return m_importingRhythm; }

    // ---- Guitar recordings ----
    // Decodes the active guitar-recording mappings in the background and hands them to the
    // engine; guitarSoundMessage says how many are ready and why any failed. A newer call
    // supersedes a running one.
    void prepareGuitarRecordings();
    // The bank the engine plays from.
    const std::vector<ZaveDecodedGuitarSample>& decodedGuitar() const { return m_decodedGuitar; }

    // ---- Navigation ----
    // Every destination change, tool preparation and sheet dismissal releases the on-screen
    // keyboard first, so no note keeps sounding across a screen change.
    void releaseKeyboard();
    void navigate(VTDestination destination);
    // Readies the session for a tool; presenting it is the caller's next step.
    void prepareTool(ZaveTool tool);
    // Points the chord lens at the Harmony page's selected chord, unless that selection is
    // the one the lens was last pointed at: a chord chosen in the lens since then stays.
    void pointLensAtSelection();
    // Closes any tool sheet, goes to the page that holds the editor and publishes a jump to it.
    void openEditor(ZaveEditorTarget target);
    // The shell's tool sheet has gone away.
    void didDismissTool();
    // Opens a tool from outside a tool sheet: in its own window when it has one and a window
    // opener is installed, else as the sheet.
    void presentTool(ZaveTool tool);
    // Drops a progression step being tried in the loop, so the kept progression sounds again.
    void revertProgressionPreview();
    // The index in lessonDrafts of the active draft.
    std::optional<std::size_t> activeLessonIndex() const;

    // ---- Charts (ZaveSessionCharts.cpp) ----
    // Copies the PDF in as a new chart, selected and last opened; its asset id, or none when
    // refused (the message says why) or while another import runs.
    QCoro::Task<std::optional<QUuid>> importChart(QString path);
    // Selects a visible chart and brings up the reader.
    void openChart(const QUuid& id);
    // The one validated edit path of a chart's settings and links; removed charts never change.
    void updateChart(const QUuid& id, const std::function<void(ZaveChart&)>& change);
    // Links a page to a measure of the current timeline, moving the measure's applying link.
    void linkChartPage(const QUuid& id, qint64 page, const QString& measureID);
    void removeChart(const QUuid& id);
    void restoreChart(const QUuid& id);
    std::optional<ZaveAsset> chartAsset(const ZaveChart& chart) const;
    std::optional<ZaveChart> selectedChart() const;
    std::optional<ZaveChart> resumableChart() const;

    // ---- On-screen keyboard ----
    // Marks the keyboard open at a placement and readies its voices for the register, on
    // behalf of one embedding page (`owner`). Works before the first load too.
    void openKeyboard(VTKeyboardPlacement placement, const QUuid& owner);
    // A keyboard surface going out of view: the keys are let go and `owner` no longer holds the
    // instrument, which pauses once nothing else sounds.
    void closeKeyboard(const QUuid& owner);
    // Releases every key, then moves to a register 0…8; another register is refused with the
    // failed-change message and the keys stay released.
    void setOctave(int octave);
    // Makes the held keys exactly these MIDI notes: each let-go and each new note is one core
    // write. Ignored while the keyboard is closed or the microphone is in use.
    void setKeyboardNotes(const std::set<int>& notes);
    // The chord lens's chord as the keyboard's chord tones and root, in the register of the
    // lens voicing. Only once loaded and outside storage recovery.
    void useLensOnKeyboard();

    // ---- Practice runs ----
    // A new practice run for a built-in idea (or none), first in the journal and selected;
    // an empty title takes the idea's own. Then the practice tool opens.
    void beginPracticeIdea(const std::optional<QString>& ideaID, const QString& title);
    // The selected practice run unless it was removed.
    std::optional<ZavePracticeRun> selectedPracticeRun() const;
    // The one path that changes a practice run (removed ones included): the change is made
    // on a copy, stamped and validated; a copy that does not validate is refused with its
    // reason in practiceMessage and the stored run stays as it was.
    void editPracticeRun(const QUuid& id, const std::function<void(ZavePracticeRun&)>& change);
    // Starts a practice run for a routine's step: its title, minutes, routine and setup.
    void practiceRoutineStep(const QUuid& routineID, const QUuid& stepID);
    // Selects a run that is not removed and opens the practice tool; another run's timer pauses.
    void openPracticeRun(const QUuid& id);
    // Begins a run from chosen instructions, which it then keeps; not while a take records.
    void beginGuidedPractice(const std::optional<ZavePracticeGuide>& guide, const QString& title);
    // The run's own instructions, else its catalogue idea's, else its routine step's.
    std::optional<ZavePracticeGuide> practiceGuide(const ZavePracticeRun& run) const;
    // Keeps the resolved instructions in a run that has none of its own.
    void capturePracticeGuide(const QUuid& id);
    // Checkpoints the timer, saves at once and says in practiceMessage whether it was kept.
    QCoro::Task<> savePracticeRun();
    // Pauses, stops all sound, stamps the first finish and saves; not while a take records.
    QCoro::Task<> finishPracticeRun(QUuid id);
    // Soft removal; the run stays in the journal and its selection is kept.
    void removePracticeRun(const QUuid& id);
    void restorePracticeRun(const QUuid& id);

    // ---- Practice timer ----
    // Seconds practised, live for the running run, at the given uptime (seconds); 0 for an
    // unknown id. Never writes.
    double practiceElapsed(const QUuid& id, double uptime) const;
    // The same at the clock's uptime now.
    double practiceElapsed(const QUuid& id) const;
    // Times a run that is neither finished nor removed, selecting it; withMusic also plays.
    void startPracticeTimer(const QUuid& id, bool withMusic);
    void pausePracticeTimer();
    // Folds the time since the last checkpoint into the running run.
    void checkpointPracticeTimer();

    // ---- Takes, next tasks, setups and routine steps of a run ----
    // A marker, or a link to a saved recording that is not removed (once per run).
    void markPracticeTake(const QUuid& runID, const std::optional<QUuid>& recordingID);
    // Adds a drafted next task to the practice list under its own id, then saves at once.
    QCoro::Task<> keepPracticeTask(QUuid runID, QUuid taskID);
    // Ticks off the practice-list item the run was begun from.
    void completePracticeSourceTask(const QUuid& runID);
    // Links the run to a saved setup of the current workspace, reusing an equal one.
    void keepPracticeSetup(const QUuid& runID);
    // Begins a run for a practice-list item.
    void practiceTask(const QUuid& taskID);
    // The step after the run's routine step, when there is one.
    std::optional<std::pair<QUuid, QUuid>> nextRoutineStep(const QUuid& runID) const;
    // Finishes and saves the run, then begins the next step of its routine.
    QCoro::Task<> nextPracticeRoutineStep(QUuid runID);

    // ---- Sharing a run as text ----
    // The run's summary text; empty for an unknown id.
    QString practiceRunText(const QUuid& id) const;
    // Writes the summary into a file the user chose, replacing it whole; false (with the
    // reason in practiceMessage) when it could not be written.
    bool savePracticeRunText(const QUuid& id, const QString& destination);

    // ---- Lessons (ZaveSessionLessons.cpp) ----
    // Questions the document may hold, removed ones included.
    static constexpr std::size_t maximumLessonQuestions = 2000;
    // Loaded, outside recovery and fewer than the most questions.
    bool canAddLessonQuestion() const;
    // Loaded, outside recovery and no take held by the recorder.
    bool canKeepSharedLesson() const;
    // A new question first in the list, its text trimmed and cut to its limit; blank text,
    // a full list or a question the document could not hold changes nothing.
    void addLessonQuestion(const QString& text, const std::optional<QUuid>& practiceRunID = std::nullopt,
                           const std::optional<QString>& ideaID = std::nullopt,
                           const std::optional<QString>& sourceTitle = std::nullopt);
    // The change is made on a copy; one that does not validate is dropped without a message.
    void editLessonQuestion(const QUuid& id, const std::function<void(ZaveLessonQuestion&)>& change);
    // Keeps a read and validated lesson as a draft and a kept wrap-up under its id (a lesson
    // kept before only gains a missing material), then saves at once; true when saved.
    QCoro::Task<bool> addSharedLesson(ZaveSharedLesson lesson);
    // A lesson's practice material on the workspace: harmony and strum through the composition
    // edit, the tempo unless it is to be kept, the groove after a "Before shared lesson groove"
    // setup (an invalid groove only sets errorMessage).
    void applyLessonMaterial(const ZaveLessonMaterial& material);

    // ---- Wrap-ups (ZaveSessionWrapUps.cpp) ----
    // The title a wrap-up gets when the student gave none.
    static QString defaultLessonTitle();
    // Makes a draft the active one, readied for the editor, and opens the wrap-up tool.
    void openLesson(const QUuid& id);
    // A new empty draft at the end, active, in the wrap-up tool.
    void newLesson();
    // Once per draft: copies in the notes and the tasks that only its saved entry holds.
    void prepareLessonForEditing(const QUuid& id);
    // Replaces the draft's notes and tasks by a proposal built from its recap; tasks whose
    // text recurs keep their id and done state. A recap typed since the last transcript is
    // recorded as a written transcript.
    void buildLessonProposals(const QUuid& id);
    // Keeps the draft (notes and every task with text) as its saved entry under a dated title,
    // then saves at once; true when the document reached the saved state.
    QCoro::Task<bool> saveLessonEntry(QUuid id);
    // Sets the draft back to its saved entry.
    void discardLessonChanges(const QUuid& id);
    // Removes the draft and its saved entry; its recordings stay, unlinked. Not while a take
    // is being made.
    void deleteLesson(const QUuid& id);
    // Ticks a kept task off or on again, in the draft too when it still holds the task.
    void toggleKeptLessonTask(const QUuid& lessonID, const QUuid& taskID);
    // The title followed by " · " and the date in the locale's medium style, unless it
    // already ends so.
    static QString datedLessonTitle(const QString& title, const QDateTime& date);

    // ---- Published state ----
    const VTSessionCore& core() const { return m_core; }
    void setCore(VTSessionCore core);
    const VTMusicalTimeline& timeline() const { return m_timeline; }
    void setTimeline(VTMusicalTimeline timeline);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<QString>& listeningCue() const { return m_listeningCue; }
    void setListeningCue(std::optional<QString> cue);
    StorageState storageState() const { return m_storageState; }
    const std::optional<QString>& storageMessage() const { return m_storageMessage; }
    bool hasRecoverableBackup() const { return m_hasRecoverableBackup; }
    // The last load failed because zave.json is damaged (not unreadable, not newer).
    bool documentDamaged() const { return m_documentDamaged; }
    bool didLoad() const { return m_didLoad; }

    const std::optional<ZaveTool>& presentedTool() const { return m_presentedTool; }
    void setPresentedTool(std::optional<ZaveTool> tool);
    bool showsStudentPanel() const { return m_showsStudentPanel; }
    void setShowsStudentPanel(bool shows);
    quint64 keyboardResetToken() const { return m_keyboardResetToken; }
    void setKeyboardResetToken(quint64 token);

    const std::optional<StandaloneSound>& practiceBacking() const { return m_practiceBacking; }
    void setPracticeBacking(std::optional<StandaloneSound> sound);
    double practiceBackingVolume() const { return m_practiceBackingVolume; }
    void setPracticeBackingVolume(double volume);
    const std::optional<StandaloneSound>& standaloneSound() const { return m_standaloneSound; }
    void setStandaloneSound(std::optional<StandaloneSound> sound);
    bool playingAssignedMaterial() const { return m_playingAssignedMaterial; }
    void setPlayingAssignedMaterial(bool playing);

    const std::optional<ZaveGroove>& groove() const { return m_groove; }
    void setGroove(std::optional<ZaveGroove> groove);
    const std::vector<ZaveGroove>& grooveLibrary() const { return m_grooveLibrary; }
    void setGrooveLibrary(std::vector<ZaveGroove> grooves);
    const std::vector<ZaveDrumKit>& drumKits() const { return m_drumKits; }
    void setDrumKits(std::vector<ZaveDrumKit> kits);
    const std::optional<QUuid>& activeDrumKitID() const { return m_activeDrumKitID; }
    void setActiveDrumKitID(std::optional<QUuid> id);
    const std::optional<QString>& kitMessage() const { return m_kitMessage; }
    void setKitMessage(std::optional<QString> message);
    bool isPreparingKit() const { return m_isPreparingKit; }
    void setPreparingKit(bool preparing);
    int selectedCellTick() const { return m_selectedCellTick; }
    void setSelectedCellTick(int tick);
    const std::vector<ZaveImportRecord>& imports() const { return m_imports; }
    void setImports(std::vector<ZaveImportRecord> imports);
    const QString& rhythmPane() const { return m_rhythmPane; }
    void setRhythmPane(const QString& pane);
    DrumLane selectedLane() const { return m_selectedLane; }
    void setSelectedLane(DrumLane lane);
    ZaveArticulation rhythmArticulationTool() const { return m_rhythmArticulationTool; }
    void setRhythmArticulationTool(ZaveArticulation tool);
    const std::optional<ZaveEditorJump>& editorJump() const { return m_editorJump; }
    void setEditorJump(std::optional<ZaveEditorJump> jump);

    const ZaveComposition& composition() const { return m_composition; }
    // Only loading, applying a setup and the composition edit path replace the composition.
    void setComposition(ZaveComposition composition);
    const std::optional<ZaveProgressionPreview>& progressionPreview() const { return m_progressionPreview; }
    void setProgressionPreview(std::optional<ZaveProgressionPreview> preview);
    const std::optional<ZaveProgressionUndo>& progressionUndo() const { return m_progressionUndo; }
    void setProgressionUndo(std::optional<ZaveProgressionUndo> undo);
    const std::vector<ZaveStrumPattern>& strumLibrary() const { return m_strumLibrary; }
    void setStrumLibrary(std::vector<ZaveStrumPattern> strums);
    const std::vector<ZaveGuitarSample>& guitarSamples() const { return m_guitarSamples; }
    void setGuitarSamples(std::vector<ZaveGuitarSample> samples);
    const std::optional<QString>& guitarSoundMessage() const { return m_guitarSoundMessage; }
    void setGuitarSoundMessage(std::optional<QString> message);
    bool isPreparingGuitar() const { return m_isPreparingGuitar; }
    void setPreparingGuitar(bool preparing);

    const std::vector<ZaveRecording>& recordings() const { return m_recordings; }
    void setRecordings(std::vector<ZaveRecording> recordings);
    const std::vector<ZaveCaptureManifest>& recoverableCaptures() const { return m_recoverableCaptures; }
    const std::optional<QString>& recordingMessage() const { return m_recordingMessage; }
    void setRecordingMessage(std::optional<QString> message);
    const std::optional<QString>& transcriptionMessage() const { return m_transcriptionMessage; }
    void setTranscriptionMessage(std::optional<QString> message);
    const std::vector<ZaveLessonQuestion>& lessonQuestions() const { return m_lessonQuestions; }
    void setLessonQuestions(std::vector<ZaveLessonQuestion> questions);
    const std::vector<LessonWrapUpDraft>& lessonDrafts() const { return m_lessonDrafts; }
    void setLessonDrafts(std::vector<LessonWrapUpDraft> drafts);
    const std::optional<QUuid>& activeLessonID() const { return m_activeLessonID; }
    void setActiveLessonID(std::optional<QUuid> id);
    const std::vector<KeptLessonWrapUp>& keptLessons() const { return m_keptLessons; }
    void setKeptLessons(std::vector<KeptLessonWrapUp> kept);

    const ZavePracticeJournal& practiceJournal() const { return m_practiceJournal; }
    void setPracticeJournal(ZavePracticeJournal journal);
    const std::optional<QUuid>& runningPracticeID() const { return m_runningPracticeID; }
    void setRunningPracticeID(std::optional<QUuid> id);
    const std::optional<QString>& practiceMessage() const { return m_practiceMessage; }
    void setPracticeMessage(std::optional<QString> message);
    const std::vector<ZavePracticeTask>& practiceTasks() const { return m_practiceTasks; }
    void setPracticeTasks(std::vector<ZavePracticeTask> tasks);
    const std::vector<ZaveRoutine>& routines() const { return m_routines; }
    void setRoutines(std::vector<ZaveRoutine> routines);
    const std::vector<ZaveSavedSetup>& savedSetups() const { return m_savedSetups; }
    void setSavedSetups(std::vector<ZaveSavedSetup> setups);
    const std::vector<ZaveAsset>& assets() const { return m_assets; }
    void setAssets(std::vector<ZaveAsset> assets);

    const ZaveAudioLibrary& audioLibrary() const { return m_audioLibrary; }
    void setAudioLibrary(ZaveAudioLibrary library);
    const WaveformTable& waveforms() const { return m_waveforms; }
    void setWaveforms(WaveformTable waveforms);
    const std::optional<QString>& audioImportMessage() const { return m_audioImportMessage; }
    void setAudioImportMessage(std::optional<QString> message);
    double audioImportProgress() const { return m_audioImportProgress; }
    void setAudioImportProgress(double progress);
    bool isImportingAudio() const { return m_isImportingAudio; }
    void setImportingAudio(bool importing);
    bool isSeparatingAudio() const { return m_isSeparatingAudio; }
    void setSeparatingAudio(bool separating);
    double separationProgress() const { return m_separationProgress; }
    void setSeparationProgress(double progress);
    const std::optional<PendingAudioPlayback>& pendingAudioPlayback() const { return m_pendingAudioPlayback; }
    void setPendingAudioPlayback(std::optional<PendingAudioPlayback> pending);
    const ZaveChartLibrary& chartLibrary() const { return m_chartLibrary; }
    void setChartLibrary(ZaveChartLibrary library);
    bool isImportingChart() const { return m_isImportingChart; }
    void setImportingChart(bool importing);

    // ---- Engines and plain state ----
    AudioEngineInterface* audio() const { return m_audio.get(); }
    // The app's audio engine, which the session owns; none when a stand-in that plays nothing
    // takes its place.
    ZaveAudioEngine* audioEngine() const { return m_audioEngine; }
    // The same for the screens, to read and follow: they change the engines only through the
    // session's operations, and hear them through engineStateChanged() and enginesChanged().
    // engineState() is what they read of the app's engine (none for a stand-in); the playhead
    // state is for a scene that draws the playing position.
    const AudioEngineInterface* audioState() const { return m_audio.get(); }
    const AudioEngineReadout* engineState() const;
    ZavePlayheadState* playheadState() const { return m_playheadState.get(); }
    // What the transport shows of the audio engine: whether the transport runs; whether
    // anything of it sounds (the transport, an audition, keyboard notes); its status line (its
    // message, else "Playing", "Preview", "Keyboard" or "Stopped"); why nothing is heard (its
    // message, else the output's problem; empty while it plays).
    bool isTransportRunning() const { return m_audio->isTransportRunning(); }
    bool isAudioSounding() const;
    QString audioStatusLabel() const;
    QString audioMessage() const;
    SessionStemPlayer* stemPlayer() const { return m_stemPlayer.get(); }
    SessionRecorder* recorder() const { return m_recorder.get(); }
    // The teacher library: students, lessons and their recordings, lesson times and materials.
    TeacherStore& teacher() const;
    SessionRecordingPlayer* recordingPlayer() const { return m_recordingPlayer.get(); }
    SessionTranscriber* transcriber() const { return m_transcriber.get(); }
    SessionTuner* tuner() const { return m_tuner.get(); }
    SessionAudioInspector& audioInspector() const { return *m_audioInspector; }
    // Decodes drum-kit samples; a second one decodes guitar recordings, so neither waits
    // behind the other.
    ZaveKitDecoder& kitDecoder() const { return *m_kitDecoder; }
    ZaveKitDecoder& guitarDecoder() const { return *m_guitarDecoder; }
    ZaveSeparationFiles& separator() const { return *m_separator; }
    ZaveStore& store() const { return m_store; }
    common::Clock& clock() const { return m_clock; }

    const QUuid& documentID() const { return m_documentID; }
    quint64 revision() const { return m_revision; }
    // Raised while several properties are written as one change; no save is scheduled meanwhile.
    bool isRestoring() const { return m_isRestoring; }
    void setRestoring(bool restoring) { m_isRestoring = restoring; }
    const std::shared_ptr<const ZaveDocument>& lastScheduledDocument() const { return m_lastScheduledDocument; }
    quint64 audioPlayRequest() const { return m_audioPlayRequest; }
    void raiseAudioPlayRequest() { ++m_audioPlayRequest; }
    quint64 kitRequest() const { return m_kitRequest; }
    const QUuid& guitarRequest() const { return m_guitarRequest; }
    quint64 practiceTimerRequest() const { return m_practiceTimerRequest; }
    const ZavePracticeClock& practiceClock() const { return m_practiceClock; }
    const std::optional<bool>& droneSourceOverride() const { return m_droneSourceOverride; }
    void setDroneSourceOverride(std::optional<bool> value);
    bool droneProgressionActive() const { return m_droneProgressionActive; }
    // Installed by the shell on the desktop: opens a tool in its own window.
    std::function<void(ZaveTool)> openToolWindow;
    // Installed by the shell on the desktop: shows a tool in the tool window the user is working
    // in, when there is one, and answers whether it did; no sheet is presented then.
    std::function<bool(ZaveTool)> showToolInUsedWindow;
    // Installed by the shell: whether a tool has its screen yet. A tool without one shows a
    // stand-in, and opening a stand-in never changes the saved music. Unset: every tool has.
    std::function<bool(ZaveTool)> toolHasScreen;

signals:
    void coreChanged();
    // A mixer-only edit changed the core's mixer, and nothing else of the core.
    void mixerChanged();
    void timelineChanged();
    void errorMessageChanged();
    void listeningCueChanged();
    void storageStateChanged();
    void storageMessageChanged();
    void hasRecoverableBackupChanged();
    void documentDamagedChanged();
    void didLoadChanged();
    void presentedToolChanged();
    void showsStudentPanelChanged();
    void keyboardResetTokenChanged();
    void practiceBackingChanged();
    void practiceBackingVolumeChanged();
    void standaloneSoundChanged();
    void playingAssignedMaterialChanged();
    void grooveChanged();
    void grooveLibraryChanged();
    void drumKitsChanged();
    void activeDrumKitIDChanged();
    void kitMessageChanged();
    void isPreparingKitChanged();
    void selectedCellTickChanged();
    void importsChanged();
    void rhythmPaneChanged();
    void selectedLaneChanged();
    void rhythmArticulationToolChanged();
    void editorJumpChanged();
    void compositionChanged();
    void progressionPreviewChanged();
    void progressionUndoChanged();
    void strumLibraryChanged();
    void guitarSamplesChanged();
    void guitarSoundMessageChanged();
    void isPreparingGuitarChanged();
    void recordingsChanged();
    void recoverableCapturesChanged();
    void recordingMessageChanged();
    void transcriptionMessageChanged();
    void lessonQuestionsChanged();
    void lessonDraftsChanged();
    void activeLessonIDChanged();
    void keptLessonsChanged();
    void practiceJournalChanged();
    void runningPracticeIDChanged();
    void practiceMessageChanged();
    void practiceTasksChanged();
    void routinesChanged();
    void savedSetupsChanged();
    void assetsChanged();
    void audioLibraryChanged();
    void waveformsChanged();
    void audioImportMessageChanged();
    void audioImportProgressChanged();
    void isImportingAudioChanged();
    void isSeparatingAudioChanged();
    void separationProgressChanged();
    void pendingAudioPlaybackChanged();
    void chartLibraryChanged();
    void isImportingChartChanged();
    // What engineState() reads changed (never for a position alone). Also emits enginesChanged().
    void engineStateChanged();
    // The audio engine, the stem player, the recorder or the recording player changed.
    void enginesChanged();
    // Whether the progression or strum plays, and with it the drone's source, changed.
    void droneProgressionActiveChanged();
    // The user's choice of the drone's source was made or dropped.
    void droneSourceOverrideChanged();

private:
    friend struct ZaveSessionAccess;

    QVariant errorMessageValue() const;
    QVariant listeningCueValue() const;
    QVariant storageMessageValue() const;
    QVariant presentedToolValue() const;
    QVariant practiceBackingValue() const;
    QVariant standaloneSoundValue() const;
    QVariant grooveValue() const;
    QVariant activeDrumKitIDValue() const;
    QVariant kitMessageValue() const;
    QVariant editorJumpValue() const;
    QVariant progressionPreviewValue() const;
    QVariant progressionUndoValue() const;
    QVariant guitarSoundMessageValue() const;
    QVariant recordingMessageValue() const;
    QVariant transcriptionMessageValue() const;
    QVariant activeLessonIDValue() const;
    QVariant runningPracticeIDValue() const;
    QVariant practiceMessageValue() const;
    QVariant audioImportMessageValue() const;
    QVariant pendingAudioPlaybackValue() const;

    void setStorageState(StorageState state);
    void setStorageMessage(std::optional<QString> message);
    void setHasRecoverableBackup(bool has);
    void setDocumentDamaged(bool damaged);
    void setRecoverableCaptures(std::vector<ZaveCaptureManifest> captures);

    // Property observers.
    void coreWritten();
    void audioLibraryWritten(const ZaveAudioLibrary& previous);
    void guitarSamplesWritten();

    // Wiring.
    void installCallbacks();
    void subscribeToAudioSession(platform::AudioSession* session);
    void receivePosition(bool isRunning, const std::optional<VTMusicalPosition>& position);
    bool lendMicrophoneToTuner();
    // Tuner, take player, a pending audio-project start and the stem player fall silent.
    void silenceOtherPlayers();
    void startPlayback();
    // Whether the drums can sound the selected kit: none asked for, or that kit installed.
    bool selectedKitReady() const;
    // Whether a standalone sound may start: loaded, not recovering, recorder and microphone free.
    bool canStartStandalone() const;
    // The mixer and the composition as the engine should play them.
    VTMixer playbackMixer() const;
    ZaveComposition playbackComposition() const;
    void editLayer(const QString& id, const std::function<void(VTAudioLayer&)>& edit);
    void releaseKeys();
    // stop(), with `audioMessage` as what the engine shows afterwards (none clears it);
    // `keepTake` leaves a take recording.
    void stopEverything(const std::optional<QString>& audioMessage, bool keepTake = false);
    // The periodic checkpoint of the running practice timer; ends when its request is stale.
    static QCoro::Task<> runPracticeTimer(QPointer<ZaveSession> session, quint64 request, QUuid runID);

    // Start-up.
    void loadFailed(StorageState state, const QString& message);
    QCoro::Task<> runStartupRecoveries();
    void abandonKitPreparation();
    void abandonGuitarPreparation();
    void applySetupWorkspace(const ZaveWorkspace& workspace, const VTSessionCore& core);
    // Groove, timeline, composition (when given) and core written together, then one save and
    // one audio configuration; the selected cell goes back to the measure's start.
    void applyRestored(std::optional<ZaveGroove> groove, VTMusicalTimeline timeline,
                       std::optional<ZaveComposition> composition, VTSessionCore core);
    // The core a workspace restores; none, with the failed-change message, when it cannot.
    std::optional<VTSessionCore> restoredCore(const ZaveWorkspace& workspace);
    // Changes the selected measure's subdivisions (per beat, and the meter's numerator): in the
    // groove when there is one, else in the timeline. False when the timeline refused it.
    bool editSubdivisions(const VTMeasure& selected, const std::function<void(std::vector<qint64>&, qint64)>& change);
    // Loaded and not waiting for recovery: what the saved document holds may change.
    // The shell said this tool shows a stand-in.
    bool isStandIn(ZaveTool tool) const;
    // Shows the practice tool's sheet.
    void presentPracticeTool();
    bool documentEditable() const { return m_didLoad && m_storageState != StorageState::recoveryRequired; }

    // The one mutation path of the groove: the change is made on a copy at the transport's
    // tempo, the timeline rebuilt from it; both are written together, then one save and one
    // audio reconfiguration are requested. False when it was refused or guarded off.
    bool editGroove(const std::function<void(ZaveGroove&)>& change);
    // Replaces groove, timeline and core with ones built from the groove, after keeping a
    // saved setup under the title.
    void installGroove(const ZaveGroove& groove, const QString& backupTitle);
    // Timeline-only mode: writes the timeline after validating it.
    bool editTimelineOnly(VTMusicalTimeline timeline);
    // The end of every file import: saves at once and, once saved, acknowledges the import's
    // journal entry (a failed acknowledgement leaves it for the next start's recovery). False
    // when the session went away meanwhile.
    QCoro::Task<bool> saveAndAcknowledgeImport(QUuid assetID);
    // Kit and guitar preparations; each publishes only while its request is still current.
    static QCoro::Task<> prepareImportedKit(QPointer<ZaveSession> self, quint64 request, ZaveDrumKit kit,
                                            ZaveAsset asset, QUuid id, ZaveCancelToken cancel);
    static QCoro::Task<> decodeGuitarRecordings(QPointer<ZaveSession> self, QUuid request,
                                                std::vector<ZaveGuitarSample> mappings,
                                                std::vector<ZaveDecodedGuitarSample> reuse, ZaveCancelToken cancel);

    // Audio library work (ZaveSessionAudioLibrary.cpp, ZaveSessionSlices.cpp).
    static QCoro::Task<> runAudioImport(QPointer<ZaveSession> self, QStringList paths, ZaveCancelToken cancel);
    static QCoro::Task<> runSeparation(QPointer<ZaveSession> self, ZaveAsset asset, QString model, QUuid request,
                                       ZaveAudioItem source, ZaveCancelToken cancel);
    static QCoro::Task<> runAudioInspection(QPointer<ZaveSession> self, ZaveAsset asset, ZaveCancelToken cancel);
    // Never throws: every outcome goes to the status line, the item and a save.
    // Decodes an asset into its facts and peaks (or reads them from the cache unless `force`),
    // or takes those of a decode just made (`given`), and gives them to its library item.
    QCoro::Task<> inspectAudioAsset(ZaveAsset asset, bool force, ZaveCancelToken cancel,
                                    std::optional<ZaveWaveform> given = std::nullopt);
    // Decodes the stored copy of an asset, the progress and message following it.
    QCoro::Task<ZaveWaveform> decodeAudioAsset(ZaveAsset asset, ZaveCancelToken cancel);
    // Raises the play request, drops a pending project playback and stops the stem player.
    void stopAudioProjectPlayback();
    // Keeps the slice for a project or kit; false when it does not fit or was not kept.
    bool keepSliceForUse(const ZaveAudioRegion& slice, const QUuid& audioID);

    // Keeps a finished capture as an asset and a recording, saves at once and then lets the
    // store drop the capture's manifest; true when the saved document holds it.
    QCoro::Task<bool> preserveRecording(ZaveCaptureManifest manifest, double duration);

    // Persistence, shared by the debounced save and saveNow.
    static QCoro::Task<> persist(QPointer<ZaveSession> session, ZaveStore* store,
                                 std::shared_ptr<const ZaveDocument> document, quint64 revision);
    // The pending save holds no document: it takes its snapshot when it runs.
    static QCoro::Task<> debouncedSave(QPointer<ZaveSession> session, common::Clock* clock, quint64 request,
                                       quint64 revision);
    template <typename Document, typename Visit>
    void visitDocumentParts(Document& document, Visit&& visit) const;
    static QCoro::Task<> coalescedAudioConfiguration(QPointer<ZaveSession> session);

    ZaveStore& m_store;
    common::Clock& m_clock;

    // Engines (constant).
    std::unique_ptr<AudioEngineInterface> m_audio;
    ZaveAudioEngine* m_audioEngine = nullptr; // m_audio, when it is the app's engine
    std::unique_ptr<ZavePlayheadState> m_playheadState; // of m_audioEngine, and ends before it
    std::unique_ptr<SessionStemPlayer> m_stemPlayer;
    std::unique_ptr<SessionRecorder> m_recorder;
    std::unique_ptr<SessionRecordingPlayer> m_recordingPlayer;
    std::unique_ptr<SessionTranscriber> m_transcriber;
    std::unique_ptr<SessionTuner> m_tuner;
    std::unique_ptr<SessionAudioInspector> m_audioInspector;
    std::unique_ptr<ZaveSeparationFiles> m_separator;
    std::unique_ptr<ZaveKitDecoder> m_kitDecoder;
    std::unique_ptr<ZaveKitDecoder> m_guitarDecoder;
    SessionTeacherMicrophone m_teacher;
    TeacherStore* m_teacherStore = nullptr;

    // Session core and storage.
    VTSessionCore m_core;
    VTMusicalTimeline m_timeline;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_listeningCue;
    StorageState m_storageState = StorageState::loading;
    std::optional<QString> m_storageMessage;
    bool m_hasRecoverableBackup = false;
    bool m_documentDamaged = false;
    QUuid m_documentID;
    quint64 m_revision = 0;
    bool m_didLoad = false;
    bool m_isRestoring = false;
    bool m_isObservingPlayback = false;
    bool m_keepsTake = false; // a stop is running that leaves the take recording
    quint64 m_persistenceRequest = 0; // the pending debounced save is the one with this number
    bool m_savePending = false;       // an edit waits in the debounce, not yet in m_lastScheduledDocument
    std::shared_ptr<const ZaveDocument> m_lastScheduledDocument;
    bool m_audioUpdateScheduled = false;

    // App shell.
    std::optional<ZaveTool> m_presentedTool;
    // The lens the selection last gave (chord, context, bass), when the lens was pointed at it.
    struct LensPointing {
        ZaveChord lens;
        std::optional<ZaveLensContext> context;
        std::optional<int> bass;
        bool operator==(const LensPointing&) const = default;
    };
    std::optional<LensPointing> m_lensPointedAt;
    bool m_showsStudentPanel = false;
    quint64 m_keyboardResetToken = 0;

    // Transport, tempo and mixer.
    std::optional<StandaloneSound> m_practiceBacking;
    double m_practiceBackingVolume = 0.7;
    std::optional<StandaloneSound> m_standaloneSound;
    bool m_playingAssignedMaterial = false;
    std::optional<bool> m_droneSourceOverride;
    bool m_droneProgressionActive = false;

    // Grooves and drum kits.
    std::optional<ZaveGroove> m_groove;
    std::vector<ZaveGroove> m_grooveLibrary;
    std::vector<ZaveDrumKit> m_drumKits;
    std::optional<QUuid> m_activeDrumKitID;
    std::optional<QString> m_kitMessage;
    bool m_isPreparingKit = false;
    quint64 m_kitRequest = 0;
    ZaveCancelToken m_kitCancel; // the running kit preparation's
    int m_selectedCellTick = 0;
    std::vector<ZaveImportRecord> m_imports;
    bool m_importingRhythm = false;
    QString m_rhythmPane;
    DrumLane m_selectedLane = DrumLane::kick;
    ZaveArticulation m_rhythmArticulationTool = ZaveArticulation::normal;
    std::optional<ZaveEditorJump> m_editorJump;

    // Harmony, strum and guitar.
    ZaveComposition m_composition;
    std::optional<ZaveProgressionPreview> m_progressionPreview;
    std::optional<ZaveProgressionUndo> m_progressionUndo;
    std::vector<ZaveStrumPattern> m_strumLibrary;
    std::vector<ZaveGuitarSample> m_guitarSamples;
    std::optional<QString> m_guitarSoundMessage;
    bool m_isPreparingGuitar = false;
    QUuid m_guitarRequest;
    ZaveCancelToken m_guitarCancel; // the running guitar preparation's
    std::vector<ZaveDecodedGuitarSample> m_decodedGuitar;

    // Recorder and lessons.
    std::vector<ZaveRecording> m_recordings;
    std::vector<ZaveCaptureManifest> m_recoverableCaptures;
    std::optional<QString> m_recordingMessage;
    std::optional<QString> m_transcriptionMessage;
    std::vector<ZaveLessonQuestion> m_lessonQuestions;
    std::vector<LessonWrapUpDraft> m_lessonDrafts;
    std::optional<QUuid> m_activeLessonID;
    std::vector<KeptLessonWrapUp> m_keptLessons;

    // Practice, setups and files.
    ZavePracticeJournal m_practiceJournal;
    std::optional<QUuid> m_runningPracticeID;
    std::optional<QString> m_practiceMessage;
    ZavePracticeClock m_practiceClock;
    quint64 m_practiceTimerRequest = 0;
    std::vector<ZavePracticeTask> m_practiceTasks;
    std::vector<ZaveRoutine> m_routines;
    std::vector<ZaveSavedSetup> m_savedSetups;
    std::vector<ZaveAsset> m_assets;

    // Audio library, stems and charts.
    ZaveAudioLibrary m_audioLibrary;
    WaveformTable m_waveforms;
    std::optional<QString> m_audioImportMessage;
    double m_audioImportProgress = 0;
    bool m_isImportingAudio = false;
    QUuid m_separationRequest;
    std::optional<ZaveCancelToken> m_separationCancel; // the running separation's; none when none runs
    bool m_isSeparatingAudio = false;
    double m_separationProgress = 0;
    std::optional<PendingAudioPlayback> m_pendingAudioPlayback;
    quint64 m_audioPlayRequest = 0;
    ZaveChartLibrary m_chartLibrary;
    bool m_isImportingChart = false;
    ZaveCancelToken m_audioImportCancel; // the running import or re-inspection's
    bool m_hasAudioImportTask = false;
};
