#pragma once

// A session on a temporary data folder and virtual time, with an audio engine stand-in that
// records what the session asks of it.

#include "Common/Json.h"
#include "support/TestSupport.h"

#include "Store/DocumentFixture.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sessiontest {

using StorageState = ZaveSession::StorageState;

// What the session's record texts put between their parts ("Kit inspected · Available to prepare").
inline const QString dot = QStringLiteral(" \u00B7 ");

inline void PrintTo(StorageState s, std::ostream* os) {
    static const char* names[] = {"loading", "saved", "saving", "failed", "recoveryRequired"};
    *os << names[static_cast<int>(s)];
}

// Counts what the session asks of the audio engine; plays nothing.
class RecordingAudio final : public AudioEngineInterface {
public:
    void setCallbacks(Callbacks callbacks) override { this->callbacks = std::move(callbacks); }
    void configure(const PlaybackConfiguration& configuration) override { configurations.push_back(configuration); }
    // What the engine plays next, with the new mixer; counted apart.
    void configureMixer(const VTMixer& mixer) override {
        PlaybackConfiguration next = configurations.empty() ? PlaybackConfiguration{} : configurations.back();
        next.mixer = mixer;
        configurations.push_back(std::move(next));
        ++mixerConfigurations;
    }
    void stopAll(const std::optional<QString>&) override {
        ++stops;
        running = false;
    }
    void installBuiltInKit() override { ++builtInKits; }
    void clearGuitarSamples() override { ++guitarClears; }
    bool isTransportRunning() const override { return running; }
    // Like the engine: a start is reported at once, and a running transport is left alone.
    void play() override {
        ++plays;
        if (running)
            return;
        running = true;
        if (callbacks.onPosition)
            callbacks.onPosition(true, std::nullopt);
    }
    void stopPreview() override {
        ++previewStops;
        scalePreview = false;
    }
    void audition(const std::vector<int>& notes, bool sequential, bool nylon) override {
        auditions.push_back({notes, sequential, nylon});
    }
    void auditionChords(const std::vector<std::vector<int>>& chords) override { chordAuditions.push_back(chords); }
    void auditionScale(const std::vector<int>& notes, const QStringList& spots, double bpm, double beatsPerNote,
                       bool nylon) override {
        scaleAuditions.push_back({notes, spots, bpm, beatsPerNote, nylon});
    }
    bool isScalePreview() const override { return scalePreview; }
    std::optional<QUuid> importedKitID() const override { return importedKit; }
    void setHeldNotes(const std::set<int>& notes) override { heldNotes.push_back(notes); }
    void prepareKeyboard(int octave, std::optional<QUuid> owner) override { keyboardPreparations.push_back({octave, owner}); }
    void prepareCaptureSession(ZaveRecordingSource source) override { prepared.push_back(source); }
    std::shared_ptr<ZaveAppAudioSink> beginAppCapture(const QString&) override { return nullptr; }
    void endAppCapture() override {}
    void releaseCaptureSession() override {}
    void setTeacherRecordingQuery(std::function<bool()>) override {}

    struct Audition {
        std::vector<int> notes;
        bool sequential = false;
        bool nylon = false;
    };
    struct ScaleAudition {
        std::vector<int> notes;
        QStringList spots;
        double bpm = 0;
        double beatsPerNote = 0;
        bool nylon = false;
    };

    Callbacks callbacks;
    std::vector<Audition> auditions;
    std::vector<std::vector<std::vector<int>>> chordAuditions;
    std::vector<ScaleAudition> scaleAuditions;
    std::vector<ZaveRecordingSource> prepared;
    std::vector<PlaybackConfiguration> configurations;
    std::vector<std::set<int>> heldNotes; // each keyboard hand-over, in order
    std::vector<std::pair<int, std::optional<QUuid>>> keyboardPreparations; // register and owner, in order
    int mixerConfigurations = 0; // of the configurations, those that changed the mixer alone
    int stops = 0;
    int builtInKits = 0;
    int guitarClears = 0;
    int plays = 0;
    int previewStops = 0;
    bool running = false;
    bool scalePreview = false;
    std::optional<QUuid> importedKit;
};

// A recorder whose state a test sets.
class StateRecorder final : public SessionRecorder {
public:
    void installHooks(Hooks hooks) override { this->hooks = std::move(hooks); }
    State state() const override { return current; }
    std::optional<QUuid> currentCaptureID() const override { return capture; }
    void stop(const std::optional<QString>& reason) override { stopReasons.push_back(reason.value_or(QString())); }

    Hooks hooks;
    State current = State::idle;
    std::optional<QUuid> capture;
    std::vector<QString> stopReasons;
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        common::Clock::install(&clock);
        QSettings().remove(QLatin1String(ZaveSession::rhythmPaneKey));
    }
    ~SessionTest() override {
        session.reset();
        store.reset();
        common::Clock::install(nullptr);
    }

    // Engines that play nothing, for a second session on the same store.
    static SessionEngines silentEngines() {
        SessionEngines engines;
        engines.audio = std::make_unique<RecordingAudio>();
        return engines;
    }

    // The store and the session; a test may write files first.
    void start(SessionEngines engines = {}) {
        store = std::make_unique<ZaveStore>(root());
        auto fake = std::make_unique<RecordingAudio>();
        audio = fake.get();
        if (!engines.audio)
            engines.audio = std::move(fake);
        auto recorderFake = std::make_unique<StateRecorder>();
        recorder = recorderFake.get();
        if (!engines.recorder)
            engines.recorder = std::move(recorderFake);
        session = std::make_unique<ZaveSession>(*store, std::move(engines), clock);
    }
    void startAndLoad() {
        start();
        testsupport::await(session->loadSavedMusic());
        settle();
    }

    QString root() const { return tmp.path() + QStringLiteral("/Veltrane"); }
    QString path(const QString& rel) const { return root() + QLatin1Char('/') + rel; }
    QByteArray readFile(const QString& rel) const {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& rel) const { return QFile::exists(path(rel)); }
    // A file outside the store, as the user would pick it.
    QString writeOutside(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
        const QString file = tmp.path() + QStringLiteral("/picked/") + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // A chart whose stored copy is not a readable PDF, as one kept by an earlier version (or
    // damaged since) is: the bytes go into the store and the library as they are, selected.
    QUuid keepChartAsIs(const QString& name, const QByteArray& bytes) {
        const ZaveAsset asset = testsupport::await(store->importFile(writeOutside(name, bytes), ZaveAssetKind::document));
        std::vector<ZaveAsset> assets = session->assets();
        assets.push_back(asset);
        session->setAssets(std::move(assets));
        ZaveChartLibrary library = session->chartLibrary();
        ZaveChart chart;
        chart.assetID = asset.id;
        library.charts.push_back(chart);
        library.selectedChartID = asset.id;
        library.lastOpenedChartID = asset.id;
        session->setChartLibrary(std::move(library));
        settle();
        return asset.id;
    }
    // The session's lesson draft with this id (throws when there is none).
    const LessonWrapUpDraft& lessonDraft(const QUuid& id) const {
        for (const auto& d : session->lessonDrafts())
            if (d.id == id)
                return d;
        throw std::logic_error("no draft");
    }
    // Changes the lesson draft with this id, as one write of the session's drafts.
    void editLessonDraft(const QUuid& id, const std::function<void(LessonWrapUpDraft&)>& change) {
        auto drafts = session->lessonDrafts();
        for (auto& d : drafts)
            if (d.id == id)
                change(d);
        session->setLessonDrafts(drafts);
    }
    ZaveDocument savedDocument() const {
        return ZaveDocument::fromJson(common::json::parse(readFile(QStringLiteral("zave.json"))));
    }
    // Writes a document as the saved file, as an earlier run would have.
    void writeSaved(const ZaveDocument& document, const QString& name = QStringLiteral("zave.json")) const {
        common::files::ensurePrivateDirectory(root());
        common::files::writeAtomically(path(name), document.encoded());
    }

    // Runs queued work (coalesced reconfigurations, store replies) until nothing is left.
    void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Runs the event loop until `done` holds (store replies cross a thread), at most 30 s (a loaded machine is slow; a pass never waits that long).
    void waitFor(const std::function<bool()>& done) {
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(done());
    }
    void advance(std::chrono::milliseconds d) {
        clock.advance(d);
        settle();
    }
    // Lets a scheduled save run to its end.
    void finishSaving() {
        advance(std::chrono::milliseconds(300));
        waitFor([&] { return session->storageState() != StorageState::saving; });
    }
    // Counts the document writes the store has made: each one changes zave.json.
    QByteArray savedBytes() const { return readFile(QStringLiteral("zave.json")); }

    // The first mixer layer with this id.
    const VTAudioLayer& layer(const QString& id) const {
        for (const VTAudioLayer& l : session->core().mixer.layers)
            if (l.id == id)
                return l;
        static const VTAudioLayer none;
        ADD_FAILURE() << "no layer " << id.toStdString();
        return none;
    }

    void editTempo(double bpm) {
        session->editCore([bpm](VTSessionCore& core) { core.transport.tempoBPM = bpm; });
    }

    common::VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)};
    QTemporaryDir tmp;
    std::unique_ptr<ZaveStore> store;
    std::unique_ptr<ZaveSession> session;
    RecordingAudio* audio = nullptr;
    StateRecorder* recorder = nullptr;
};

// A session on the app's own audio engine, over a null output device on the test's clock.
class EngineSessionTest : public SessionTest {
protected:
    // The session goes before the audio session its engine plays on.
    ~EngineSessionTest() override { session.reset(); }

    // The session on the engine, loaded; a recorder whose state the test sets unless `engines`
    // brings its own stand-ins.
    void startOnTheEngine(SessionEngines engines = {}) {
        engines.audio = nullptr;
        engines.audioSession = &audioSession;
        auto recorderFake = std::make_unique<StateRecorder>();
        recorder = recorderFake.get();
        engines.recorder = std::move(recorderFake);
        store = std::make_unique<ZaveStore>(root());
        session = std::make_unique<ZaveSession>(*store, std::move(engines), clock);
        engine = session->audioEngine();
        ASSERT_NE(engine, nullptr);
        testsupport::await(session->loadSavedMusic());
        settle();
    }

    platform::AudioSession audioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    ZaveAudioEngine* engine = nullptr;
};

} // namespace sessiontest
