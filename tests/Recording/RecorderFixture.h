#pragma once

// The take recorder on a real store in a temporary folder, the null devices and virtual time:
// a stand-in microphone playing a sine, the audio engine's graph for app-mix takes, hooks
// that note their calls, and stand-ins for the permission prompt and the file recorder where a
// test needs to hold them.

#include "support/TestSupport.h"

#include "Platform/CaptureTestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/CaptureFile.h"
#include "Veltrane/Recording/ZaveAppAudioCapture.h"
#include "Veltrane/Recording/ZaveRecorder.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace recordertest {

using Kind = ZaveRecorder::Kind;
using State = ZaveRecorder::State;
using namespace std::chrono_literals;
using namespace capturetest;

inline void PrintTo(const State& s, std::ostream* os) {
    static const char* names[] = {"idle", "requestingPermission", "preparing", "recording",
                                  "stopping", "saving", "saved", "failed"};
    *os << names[int(s.kind)];
    if (s.kind == Kind::failed)
        *os << "(\"" << s.message.toStdString() << "\", " << (s.recoverable ? "recoverable" : "not recoverable") << ")";
}

// A permission prompt the test answers when it likes.
class Prompt {
public:
    QCoro::Task<bool> ask() {
        ++asked;
        if (answer)
            co_return *answer;
        co_return co_await Wait{this};
    }
    void respond(bool granted) {
        answer = granted;
        if (auto w = std::exchange(waiting, {}))
            w.resume();
    }
    std::optional<bool> answer = true;
    int asked = 0;

private:
    struct Wait {
        Prompt* prompt;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { prompt->waiting = h; }
        bool await_resume() const noexcept { return *prompt->answer; }
    };
    std::coroutine_handle<> waiting;
};

// A file recorder the test drives: it counts time on the clock and, when stopped, leaves the
// file the test asked for.
class FakeFileRecorder final : public platform::FileRecorder {
public:
    enum class Leaves { audio, nothing, headerOnly };

    FakeFileRecorder(common::Clock& clock, QString path, Leaves leaves) : m_clock(clock), m_path(std::move(path)), m_leaves(leaves) {}

    bool prepareToRecord() override { return prepares; }
    bool record() override {
        m_started = m_clock.uptime();
        m_recording = true;
        return records;
    }
    void stop() override {
        if (!m_recording)
            return;
        m_recording = false;
        m_stoppedAt = currentTime();
        leaveFile();
        emit finished(true);
    }
    // Ends as the platform's recorder does by itself: the file is left, then it reports.
    void endByItself(bool successfully) {
        m_stoppedAt = currentTime();
        m_recording = false;
        leaveFile();
        emit finished(successfully);
    }
    void failToEncode(const QString& description) {
        m_stoppedAt = currentTime();
        m_recording = false;
        leaveFile();
        emit encodeErrorOccurred(description);
    }

    double currentTime() const override {
        if (!m_recording)
            return m_stoppedAt;
        return std::chrono::duration<double>(m_clock.uptime() - m_started).count();
    }
    void setMeteringEnabled(bool) override {}
    void updateMeters() override {}
    float averagePower(int) const override { return power; }
    QString lastError() const override { return {}; }

    bool prepares = true;
    bool records = true;
    float power = -160;

private:
    void leaveFile() {
        if (m_leaves == Leaves::nothing)
            return;
        platform::CaptureFile file(m_path, {});
        if (m_leaves == Leaves::headerOnly)
            return;
        file.beginInput(44100);
        std::vector<float> tone(4410, 0.25f);
        const float* p[] = {tone.data()};
        file.push(p, 1, 4410);
    }

    common::Clock& m_clock;
    QString m_path;
    Leaves m_leaves;
    common::Clock::Duration m_started{};
    double m_stoppedAt = 0;
    bool m_recording = false;
};

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() { common::Clock::install(&clock); }
    ~RecorderTest() override {
        recorder.reset();
        engine.reset();
        store.reset();
        common::Clock::install(nullptr);
    }

    // The pieces; a test may change the platform first.
    void build(bool loadStore = true) {
        store = std::make_unique<ZaveStore>(root());
        if (loadStore)
            testsupport::await(store->load());
        engine = std::make_unique<ZaveAudioEngine>(engineSession ? engineSession : &session, clock);
        engine->setAppCaptureFactory([this](const QString& url, const audio::AudioFormat& format) {
            return std::shared_ptr<ZaveAppAudioSink>(std::make_shared<ZaveAppAudioCapture>(url, format, captureOptions));
        });
        ZaveRecorder::Platform p;
        p.audioSession = &session;
        p.clock = &clock;
        p.requestAccess = [this] { return prompt.ask(); };
        p.isInBackground = [this] { return inBackground; };
        p.teacherRecording = [this] { return teacherRecording; };
        if (fakeRecorder)
            p.makeFileRecorder = [this](const QString& path, const platform::FileRecorder::Settings&) {
                auto fake = std::make_unique<FakeFileRecorder>(clock, path, *fakeRecorder);
                lastFake = fake.get();
                return std::unique_ptr<platform::FileRecorder>(std::move(fake));
            };
        recorder = std::make_unique<ZaveRecorder>(p);
        ZaveRecorder::Hooks hooks;
        hooks.beforeCapture = [this] { calls.push_back("beforeCapture"); };
        hooks.prepareAudioSession = [this](ZaveRecordingSource source) {
            calls.push_back("prepareAudioSession");
            if (prepareFailure)
                throw ZaveAudioError::unavailable(*prepareFailure);
            engine->prepareCaptureSession(source);
        };
        if (withAppCapture)
            hooks.startAppCapture = [this](const QString& path) {
                calls.push_back("startAppCapture");
                return std::dynamic_pointer_cast<ZaveAppAudioCapture>(engine->beginAppCapture(path));
            };
        hooks.stopAppCapture = [this] {
            calls.push_back("stopAppCapture");
            engine->endAppCapture();
        };
        hooks.afterCapture = [this] {
            calls.push_back("afterCapture");
            engine->releaseCaptureSession();
        };
        if (withPreserve)
            hooks.preserveTake = [this](ZaveCaptureManifest manifest, double seconds) -> QCoro::Task<bool> {
                calls.push_back("preserveTake");
                preserved.push_back({manifest, seconds});
                co_return preserveAnswer;
            };
        hooks.captureFinished = [this]() -> QCoro::Task<> {
            calls.push_back("captureFinished");
            co_return;
        };
        recorder->setHooks(std::move(hooks));
    }

    // Asks for a take; returns at the start's first wait.
    void beginTake(ZaveRecordingSource source = ZaveRecordingSource::microphone,
                   ZaveRecordingPurpose purpose = ZaveRecordingPurpose::idea) {
        pending = recorder->start(*store, purpose,
                                  purpose == ZaveRecordingPurpose::lesson ? std::optional<QUuid>(testsupport::uuid(7))
                                                                          : std::nullopt,
                                  QStringLiteral("Riff"), QStringLiteral("verse idea"), source);
    }
    // Starts a take and returns once it records or its start has failed (or waits for an answer).
    void startTake(ZaveRecordingSource source = ZaveRecordingSource::microphone,
                   ZaveRecordingPurpose purpose = ZaveRecordingPurpose::idea) {
        beginTake(source, purpose);
        waitWhile([&] { return recorder->stateKind() == Kind::preparing; });
    }
    // Waits for the start under way to end, whatever it found.
    void settleStart() { waitWhile([&] { return pending && !pending->isReady(); }); }

    // Lets the take record for `d` of virtual time, in meter ticks, its audio written as it goes.
    void record(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 200ms) {
            clock.advance(200ms);
            recorder->syncCapture();
            QCoreApplication::processEvents();
        }
    }

    // Runs the event loop while `busy` holds (the store and the file reader answer from their
    // threads), at most 10 s.
    void waitWhile(const std::function<bool()>& busy) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !busy(); }, 10000));
    }
    void finish() { waitWhile([&] { return recorder->isBusy(); }); }

    // Back to nothing: a fresh data folder and the defaults, for the next row of a table.
    void reset() {
        recorder.reset();
        engine.reset();
        store.reset();
        pending.reset();
        QDir(root()).removeRecursively();
        microphone.opens = true;
        backend->setInput(microphone);
        prompt = Prompt();
        inBackground = teacherRecording = false;
        withAppCapture = withPreserve = preserveAnswer = true;
        prepareFailure.reset();
        fakeRecorder.reset();
        captureOptions = {};
        lastFake = nullptr;
        calls.clear();
        preserved.clear();
    }

    QString root() const { return tmp.path() + QStringLiteral("/Veltrane"); }
    QString capturePath(const QUuid& id, const char* extension = "caf") const {
        return root() + QStringLiteral("/Captures/") + common::uuids::lower(id) + QLatin1Char('.') + QLatin1String(extension);
    }
    QString takePath() const { return recorder->ticket()->url.toLocalFile(); }
    QStringList captureFiles() const { return QDir(root() + QStringLiteral("/Captures")).entryList(QDir::Files); }

    common::VirtualClock clock{QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)};
    QTemporaryDir tmp;
    platform::NullAudioBackend::NullInput microphone{QStringLiteral("Desk microphone"), 48000, 1000, 0.5, true, {}};
    platform::NullAudioBackend* backend = [this] {
        auto* b = new platform::NullAudioBackend(48000, clock);
        b->setInput(microphone);
        return b;
    }();
    platform::AudioSession session{std::unique_ptr<platform::AudioBackend>(backend), clock};

    // What build() makes, and what a test may set before it.
    Prompt prompt;
    bool inBackground = false;
    bool teacherRecording = false;
    bool withAppCapture = true;
    bool withPreserve = true;
    bool preserveAnswer = true;
    std::optional<QString> prepareFailure;
    std::optional<FakeFileRecorder::Leaves> fakeRecorder;
    platform::CaptureFile::Options captureOptions;
    // The audio session of the engine's output, when not the recorder's.
    platform::AudioSession* engineSession = nullptr;

    std::unique_ptr<ZaveStore> store;
    std::unique_ptr<ZaveAudioEngine> engine;
    std::unique_ptr<ZaveRecorder> recorder;
    FakeFileRecorder* lastFake = nullptr;
    std::optional<QCoro::Task<>> pending;
    std::vector<std::string> calls;
    std::vector<std::pair<ZaveCaptureManifest, double>> preserved;
};

} // namespace recordertest
