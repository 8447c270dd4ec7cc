#pragma once

// The app's one audio engine, on the main thread: it owns the output graph, brings up the audio
// session and the graph for every sounding feature (ensureGraph), maps the mixer onto the
// graph's channels (applyMixer), pauses the graph when nothing has sounded for a moment,
// prepares the session for takes and taps the output mix for app-audio takes. Screens follow
// what it plays through its published properties; the session drives it through
// AudioEngineInterface.

#include "Common/Clock.h"
#include "Veltrane/Audio/AudioEngineInterface.h"
#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Audio/ZaveAppAudioSink.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Audio/ZaveRecordingSource.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveRhythmVisualState.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/VTMixer.h"
#include "Veltrane/Model/VTMusicalTimeline.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>


class ZaveAudioScheduler;
class ZavePercussionPreparation;
struct ZaveDecodedGuitarSample;
struct ZaveDecodedKit;

namespace auditions {
struct Plan;
}

class ZaveAudioEngine : public AudioEngineInterface, public AudioEngineReadout {
    Q_OBJECT
    Q_PROPERTY(bool isTransportRunning READ isTransportRunning WRITE setTransportRunning NOTIFY isTransportRunningChanged)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY messageChanged)
    Q_PROPERTY(QList<int> soundingKeyboardNotes READ soundingKeyboardNoteList NOTIFY soundingKeyboardNotesChanged)
    Q_PROPERTY(QVariant soundingProgressionStep READ soundingProgressionStepValue NOTIFY soundingProgressionStepChanged)
    Q_PROPERTY(ZaveRhythmVisualState rhythmVisual READ rhythmVisual WRITE setRhythmVisual NOTIFY rhythmVisualChanged)
    Q_PROPERTY(bool isAuditioning READ isAuditioning WRITE setAuditioning NOTIFY isAuditioningChanged)
    Q_PROPERTY(QVariant scalePreviewSpot READ scalePreviewSpotValue NOTIFY scalePreviewSpotChanged)
    Q_PROPERTY(QVariant scalePreviewNote READ scalePreviewNoteValue NOTIFY scalePreviewNoteChanged)
    Q_PROPERTY(bool isScalePreview READ isScalePreview WRITE setScalePreview NOTIFY isScalePreviewChanged)
    Q_PROPERTY(QString previewSource READ previewSource WRITE setPreviewSource NOTIFY previewSourceChanged)
    Q_PROPERTY(QVariant importedKitID READ importedKitIDValue NOTIFY importedKitIDChanged)
    Q_PROPERTY(QString preparedDrumKit READ preparedDrumKitID NOTIFY preparedDrumKitChanged)
    // Why sound is not heard (no output device, or it failed); empty while the hardware plays.
    Q_PROPERTY(QString outputProblem READ outputProblem NOTIFY outputProblemChanged)

public:
    using Graph = ZaveAudioGraph;
    using PercussionBank = ZaveAudioGraph::PercussionBank;
    static constexpr auto supportedKinds = ZaveAudioGraph::supportedKinds;

    // `session`: the audio session (the process's shared one when null); `clock`: host time,
    // the idle pause's sleep.
    explicit ZaveAudioEngine(platform::AudioSession* session = nullptr, common::Clock& clock = common::Clock::shared(),
                             QObject* parent = nullptr);
    ~ZaveAudioEngine() override;

    // ---- Published state ----
    bool isTransportRunning() const override { return m_isTransportRunning; }
    void setTransportRunning(bool running);
    const std::optional<QString>& message() const override { return m_message; }
    void setMessage(std::optional<QString> message);
    const std::set<int>& soundingKeyboardNotes() const override { return m_soundingKeyboardNotes; }
    void setSoundingKeyboardNotes(std::set<int> notes);
    std::optional<int> soundingProgressionStep() const override { return m_soundingProgressionStep; }
    void setSoundingProgressionStep(std::optional<int> step);
    const ZaveRhythmVisualState& rhythmVisual() const { return m_rhythmVisual; }
    void setRhythmVisual(const ZaveRhythmVisualState& state);
    bool isAuditioning() const override { return m_isAuditioning; }
    void setAuditioning(bool auditioning);
    const std::optional<QString>& scalePreviewSpot() const override { return m_scalePreviewSpot; }
    void setScalePreviewSpot(std::optional<QString> spot);
    std::optional<int> scalePreviewNote() const override { return m_scalePreviewNote; }
    void setScalePreviewNote(std::optional<int> note);
    bool isScalePreview() const override { return m_isScalePreview; }
    void setScalePreview(bool preview);
    const QString& previewSource() const override { return m_previewSource; }
    void setPreviewSource(const QString& source);
    std::optional<QUuid> importedKitID() const override { return m_importedKitID; }
    void setImportedKitID(std::optional<QUuid> id);
    ZaveBuiltInDrumKit preparedDrumKit() const { return m_preparedDrumKit; }
    void setPreparedDrumKit(ZaveBuiltInDrumKit kit);
    QString outputProblem() const;

    // ---- Graph and audio session ----
    // Sets up the audio session and makes sure a running graph exists at the session's rate.
    // Throws ZaveAudioError: "The microphone is active.", "The audio output has no usable sample
    // rate.", or a graph or kit failure.
    Graph& ensureGraph();
    Graph* graph() { return m_graph.get(); }
    // Pushes the mixer's levels and tones and the drone reverb's bypass into the graph.
    void applyMixer();
    // Stops the graph and gives the audio session back after 0.08 s of silence, unless
    // something still sounds or holds the graph by then.
    void pauseWhenIdle();
    // Starts the given players together, 35 ms from now.
    void startPreviewNodes(const QList<audio::PlayerNode*>& nodes, Graph& graph);
    // A teacher lesson recording holds the microphone (and with it the audio session).
    bool teacherOwnsMicrophone() const;
    // Host seconds now, on the engine's clock.
    double hostSeconds() const;

    // ---- Takes ----
    void prepareCaptureSession(ZaveRecordingSource source) override;
    void releaseCaptureSession() override;
    // Taps the output mix (after the limiter) into a new sink for `url`, in the output mixer's
    // format, 1024 frames at a time. Throws "A take is already recording" while one is tapped.
    std::shared_ptr<ZaveAppAudioSink> beginAppCapture(const QString& url) override;
    // Removes the tap, if one is installed.
    void endAppCapture() override;
    bool appCaptureInstalled() const { return m_appCaptureInstalled; }
    bool captureSessionActive() const { return m_captureSessionActive; }

    // ---- Transport ----
    // Takes the session's playback configuration. An invalid composition or a timeline the
    // plan cannot be built from stops everything with the reason. While playing, a new plan
    // replaces the old one without a stop when the musical positions stay valid (measures
    // appended, or only events, groove or tempo changed); otherwise the transport stops with
    // "Loop or measure lengths changed. Press Play to start the new range.". A tempo outside
    // 30…240 bpm is not taken.
    void configure(const VTMusicalTimeline& timeline, double tempo, const std::optional<VTMeasureLoop>& loop,
                   const VTMixer& mixer, bool microphoneActive, const std::optional<ZaveGroove>& groove,
                   const ZaveComposition& composition);
    void configure(const PlaybackConfiguration& configuration) override;
    // Starts the transport from the start of the plan's range; nothing while the microphone is
    // active, while it already runs, or without a plan.
    void play() override;
    // Installs an imported sample kit in place of the built-in drum sounds (none: back to them).
    void installKit(std::shared_ptr<const ZaveDecodedKit> kit);
    void installBuiltInKit() override;
    double tempo() const { return m_tempo; }
    const std::optional<ZavePlaybackPlan>& plan() const { return m_plan; }
    ZaveAudioScheduler* scheduler() { return m_scheduler.get(); }
    // Stops the transport, auditions, previews and keyboard voices, stops the graph and gives
    // the audio session back (unless a teacher recording or a take holds it). A take being
    // recorded is told why (`message`, or "Audio stopped."). The message is published; none
    // clears it.
    void stopAll(const std::optional<QString>& message) override;
    // The message when one is set; else "Playing", "Preview", "Keyboard" or "Stopped".
    QString statusLabel() const override;

    // Set once by the session: the transport's running flag and the position now heard; the
    // on-screen keys must be released; a take was cut by a stop, with the sentence why.
    std::function<void(bool isRunning, std::optional<VTMusicalPosition> position)> onPosition;
    std::function<void()> onReleaseKeys;
    std::function<void(const QString& reason)> onCaptureInterrupted;
    void setCallbacks(Callbacks callbacks) override;

    // ---- Auditions: chords, chord sequences and scales heard once, outside the transport ----
    // Each refuses silently while the microphone is active or when nothing valid is left to
    // play; a newer audition fades out whatever still sounds (24 ms) before it starts.
    // A chord at once (at most 8 notes) or note by note (at most 32), on the keys sound or the
    // nylon guitar; at once, a guitar recording of exactly these notes is preferred when the
    // composition uses recordings.
    void audition(const std::vector<int>& notes, bool sequential, bool nylon) override;
    // Up to three chords of up to eight notes, 1.6 s apart, on the keys sound.
    void auditionChords(const std::vector<std::vector<int>>& chords) override;
    // A scale in time, publishing the spot and note now sounding. `spots` holds one fretboard
    // label per note; bpm 30…240; a half or a whole beat per note.
    void auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm, double beatsPerNote,
                       bool nylon) override;
    // Ends any audition: fades the audition players out and stops them.
    void stopPreview() override;
    const QUuid& auditionToken() const { return m_auditionToken; }

    // ---- Touch keyboard: 16 voices that sound the held notes at the progression layer's level ----
    // Registers an open keyboard view (it keeps the graph from pausing) and renders the 13 notes
    // of the octave (its C to the next C; octave 4 starts at MIDI 60) ahead of the first touch.
    // Without a graph it never makes the instruments itself: until they are ready (and until
    // warmUp or a pressed key has opened the audio system) it only notes the register, and the
    // graph and the keys follow when the instruments arrive. A failure is published as the
    // message; nothing sounds.
    void prepareKeyboard(int octave, std::optional<QUuid> owner) override;
    // Sounds exactly these notes (those outside 0…127 are ignored): new notes start on free
    // voices, let-go notes fade out over 60 ms, held notes ring on; every voice plays at
    // 0.74 / √n for n notes. Silent while the microphone is active or the progression layer
    // is not heard. Notes pressed before the instruments are ready stay held and sound when
    // they arrive. A failure stops everything with its reason.
    void setHeldNotes(const std::set<int>& notes) override;

    // ---- What the engine plays with ----
    const VTMixer& mixer() const { return m_mixer; }
    void setMixer(const VTMixer& mixer);
    // Applies the mixer to the graph and the keys at once; the scheduler is handed it only
    // when it changes which timed layers are heard, the one thing of a mixer it renders by.
    void configureMixer(const VTMixer& mixer) override;
    const ZaveComposition& composition() const { return m_composition; }
    // A change of built-in kit renders that kit's sounds off the main thread and installs them
    // when they are ready (only the newest choice, only into the same graph).
    void setComposition(const ZaveComposition& composition);
    // True from a kit change until its sounds are installed, dropped or have failed.
    bool isPreparingPercussion() const { return m_preparingPercussion; }
    bool microphoneActive() const { return m_microphoneActive; }
    void setMicrophoneActive(bool active) { m_microphoneActive = active; }
    // The decoded guitar recordings the strum layer and the auditions may use.
    const std::vector<ZaveDecodedGuitarSample>& guitarSamples() const { return *m_guitarSamples; }
    void setGuitarSamples(std::vector<ZaveDecodedGuitarSample> samples);
    void clearGuitarSamples() override;
    // Open keyboard views and held notes keep the graph from pausing.
    std::set<QUuid>& keyboardOwners() { return m_keyboardOwners; }
    std::set<int>& heldNotes() { return m_heldNotes; }
    bool ownsSession() const { return m_ownsSession; }
    bool borrowedTeacherSession() const { return m_borrowedTeacherSession; }

    // ---- Wiring ----
    using TeacherRecordingQuery = std::function<bool()>;
    void setTeacherRecordingQuery(TeacherRecordingQuery query) override { m_teacherRecording = std::move(query); }
    using AppCaptureFactory = std::function<std::shared_ptr<ZaveAppAudioSink>(const QString& url, const audio::AudioFormat& format)>;
    void setAppCaptureFactory(AppCaptureFactory factory) { m_appCaptureFactory = std::move(factory); }
    // How a built-in kit's percussion bank is rendered: the synthesised and sampled voices
    // unless replaced.
    void setPercussionFactory(ZaveAudioGraph::PercussionFactory factory) { m_percussionFactory = std::move(factory); }
    // How the nylon guitar's recordings are loaded: the app's own, decoded once per process,
    // unless replaced.
    void setNylonFactory(ZaveAudioGraph::NylonFactory factory) { m_nylonFactory = std::move(factory); }
    // The instruments the next graph is built with (made by warmUp's preparation, or by the
    // last graph made); none until then.
    const ZaveAudioGraph::Instruments* instruments() const { return m_instruments.get(); }
    // Instruments are being made on a worker: keys held meanwhile sound once they arrive.
    bool preparingInstruments() const override { return m_instrumentsAhead != nullptr; }

    platform::AudioSession* audioSession() override { return m_session; }
    // Opens the audio system and makes the instruments of the composition's kit at the
    // output's rate on a worker; a keyboard opened before gets its graph when they arrive.
    void warmUp() override;

signals:
    void isTransportRunningChanged();
    void messageChanged();
    void soundingKeyboardNotesChanged();
    void soundingProgressionStepChanged();
    void rhythmVisualChanged();
    void isAuditioningChanged();
    void scalePreviewSpotChanged();
    void scalePreviewNoteChanged();
    void isScalePreviewChanged();
    void previewSourceChanged();
    void importedKitIDChanged();
    void preparedDrumKitChanged();
    void outputProblemChanged();
    void preparingInstrumentsChanged();

private:
    QVariant messageValue() const;
    QList<int> soundingKeyboardNoteList() const;
    QVariant soundingProgressionStepValue() const;
    QVariant scalePreviewSpotValue() const;
    QVariant scalePreviewNoteValue() const;
    QVariant importedKitIDValue() const;
    QString preparedDrumKitID() const;

    bool holdsGraph() const;
    void cancelIdlePause() { ++m_idleRequest; }
    void finishIdlePause(quint64 request);
    void deactivateSession();
    void dropScheduler();
    void stopTransport(const std::optional<QString>& message);
    void configureScheduler();
    void receiveReport(const QUuid& token, bool running, const std::optional<VTMusicalPosition>& position,
                       std::optional<int> step, const ZaveRhythmVisualState& visual,
                       const std::optional<QString>& message);
    bool keepsPositions(const VTMusicalTimeline& timeline, const std::optional<VTMeasureLoop>& loop) const;
    // Audio-session events: each stops everything with its reason; a lost route or a reset
    // of the audio services also drops the graph, so the next sound is built for the new
    // output.
    void interrupted(platform::AudioSession::InterruptionType type);
    void routeChanged(platform::AudioSession::RouteChangeReason reason);
    void mediaReset();
    void dropGraph();
    void prepareLivePercussion(ZaveBuiltInDrumKit kit);
    // Instruments: made on a worker and handed to the main thread whole; only the newest
    // request lands. A graph is built from them in a main-thread turn, before any rendering.
    ZaveBuiltInDrumKit compositionKit() const;
    bool instrumentsFit(double sampleRate, ZaveBuiltInDrumKit kit) const;
    bool instrumentsReady() const;
    void readyInstruments();
    QCoro::Task<> awaitInstruments(quint64 request, double sampleRate, ZaveBuiltInDrumKit kit, ZaveCancelToken cancel);
    void instrumentsArrived();
    void instrumentsFailed(const QString& reason);
    // The worker's instruments for the rate and kit, taken before its turn on the main thread
    // comes: waited for while it makes them, made here when it has not begun; none when they
    // are for another rate or kit, or failed.
    std::shared_ptr<const ZaveAudioGraph::Instruments> takeInstrumentsAhead(double sampleRate, ZaveBuiltInDrumKit kit);
    struct InstrumentsAhead;
    // Keyboard voices. reconcileKeyboard follows a changed mixer; stopKeyboardImmediately
    // silences every voice without a fade (a stop, a new keys sound).
    bool keyboardAudible() const;
    void reconcileKeyboard();
    void stopKeyboardImmediately();
    void releaseKeyboardVoice(std::size_t slot);
    QCoro::Task<> fadeKeyboardVoice(std::size_t slot, QUuid token, quint64 graphGeneration);
    // A key's buffers in the keys sound: the electric piano's from the shared note store.
    static ZavePCMVoices::KeyboardBuffers keyBuffers(int midi, const ZaveAudioFormat& format, ZaveKeyboardTone tone);
    QCoro::Task<> makeKeysAhead(std::vector<int> notes, ZaveKeyboardTone tone, ZaveAudioFormat format,
                                quint64 graphGeneration);
    // Auditions.
    QUuid beginAudition();
    void clearScalePreview();
    QCoro::Task<bool> retirePreview(QUuid token);
    void stopAuditionPlayers();
    QCoro::Task<> runChordAudition(QUuid token, std::vector<int> notes, bool sequential, bool nylon);
    QCoro::Task<> runChordSequence(QUuid token, std::vector<std::vector<int>> chords);
    QCoro::Task<> runScalePreview(QUuid token, quint64 request, std::vector<int> notes, QStringList spots, double step,
                                  bool nylon);
    QCoro::Task<bool> readyForAudition(QUuid token);
    struct AuditionStart {
        double duration = 0;
        double hostSeconds = 0; // when the players start; 0 when the preview start chose it
    };
    // Makes the plan's buffers, schedules them and starts the players (35 ms from now, or
    // `startDelay` from now); none after a failure, which stops everything with its reason.
    std::optional<AuditionStart> playAudition(const std::function<auditions::Plan(const Graph&)>& makePlan,
                                              std::optional<double> startDelay);
    QCoro::Task<> endAuditionAfter(QUuid token, double seconds);
    QCoro::Task<> awaitLivePercussion(quint64 request, quint64 graphGeneration, ZaveBuiltInDrumKit kit,
                                      double sampleRate);
    void finishLivePercussion(quint64 request, quint64 graphGeneration, ZaveBuiltInDrumKit kit,
                              std::optional<PercussionBank> bank, std::optional<QString> failure);

    platform::AudioSession* m_session;
    common::Clock& m_clock;

    bool m_isTransportRunning = false;
    std::optional<QString> m_message;
    std::set<int> m_soundingKeyboardNotes;
    std::optional<int> m_soundingProgressionStep;
    ZaveRhythmVisualState m_rhythmVisual;
    bool m_isAuditioning = false;
    std::optional<QString> m_scalePreviewSpot;
    std::optional<int> m_scalePreviewNote;
    bool m_isScalePreview = false;
    QString m_previewSource;
    std::optional<QUuid> m_importedKitID;
    ZaveBuiltInDrumKit m_preparedDrumKit = ZaveBuiltInDrumKit::warm;

    std::unique_ptr<Graph> m_graph;
    bool m_microphoneActive = false;
    bool m_captureSessionActive = false;
    bool m_appCaptureInstalled = false;
    bool m_ownsSession = false;
    bool m_borrowedTeacherSession = false;
    quint64 m_idleRequest = 0;
    ZaveComposition m_composition;
    VTMixer m_mixer;
    std::shared_ptr<const std::vector<ZaveDecodedGuitarSample>> m_guitarSamples;
    std::shared_ptr<const ZaveDecodedKit> m_importedKit;
    std::optional<VTMusicalTimeline> m_timeline;
    std::optional<ZaveGroove> m_groove;
    std::optional<VTMeasureLoop> m_loop;
    double m_tempo = 92;
    std::optional<ZavePlaybackPlan> m_plan;
    std::unique_ptr<ZaveAudioScheduler> m_scheduler;
    QUuid m_transportToken = QUuid::createUuid();
    QUuid m_auditionToken = QUuid::createUuid();
    quint64 m_scalePreviewRequest = 0; // a running scale preview ends when this moves on
    std::set<QUuid> m_keyboardOwners;
    std::set<int> m_heldNotes;

    TeacherRecordingQuery m_teacherRecording;
    AppCaptureFactory m_appCaptureFactory;
    ZaveAudioGraph::PercussionFactory m_percussionFactory;
    ZaveAudioGraph::NylonFactory m_nylonFactory;
    std::shared_ptr<const ZaveAudioGraph::Instruments> m_instruments;
    quint64 m_instrumentsRequest = 0;
    ZaveCancelToken m_instrumentsCancel;
    std::shared_ptr<InstrumentsAhead> m_instrumentsAhead; // the rate and kit a worker makes, and its result
    bool m_audioOpened = false;            // warmUp, a press or a graph has opened the audio system
    std::optional<int> m_keyboardWaiting;  // the register a keyboard opened before its instruments wants
    ZavePercussionPreparation* m_percussionPreparation = nullptr; // a child
    quint64 m_percussionRequest = 0;
    quint64 m_graphGeneration = 0; // a new graph takes no sounds prepared for an older one
    bool m_preparingPercussion = false;
    QThreadPool m_keyWorkers; // makes the instruments and the keyboard's keys ahead; declared last, so it is finished first
};
