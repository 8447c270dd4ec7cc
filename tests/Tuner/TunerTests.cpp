// The microphone tuner on virtual time: recorded tones played through the file-fed microphone
// are published as note, frequency and cents; the way from a note's onset to its reading; the
// microphone's owner and its refusals; and the events that stop listening.

#include "TunerFixture.h"

#include "Veltrane/Platform/NullAudioDevice.h"

#include <algorithm>

using namespace tunertest;

namespace {

struct Expected {
    Tone tone;
    QString note;
    double frequency;
    double frequencyTolerance;
    double cents;
    double centsTolerance;
};

std::vector<Expected> tones() {
    return {
        {{"low E string", 82.41, {}}, QStringLiteral("E"), 82.41, 0.05, 1200 * std::log2(82.41 / 82.4069), 1.0},
        {{"concert A", 440.0, {}}, QStringLiteral("A"), 440.0, 0.05, 0.0, 0.5},
        // A sung G3 ten cents sharp: five harmonics, breath noise and a slight vibrato.
        {{"voice", 196.0 * std::pow(2.0, 10.0 / 1200), {0.7, 0.5, 0.3, 0.2}, 0.04, 3.0},
         QStringLiteral("G"), 196.0 * std::pow(2.0, 10.0 / 1200), 1.0, 10.0, 5.0},
    };
}

// A microphone that opens but never delivers a block: the stalled input.
class SilentDevice final : public platform::AudioDevice {
public:
    QString name() const override { return QStringLiteral("Stuck"); }
    bool isNull() const override { return true; }
    platform::AudioStreamFormat format() const override {
        platform::AudioStreamFormat f;
        f.inputChannels = 1;
        f.outputChannels = 0;
        return f;
    }
    void start(platform::AudioIOCallback*) override { running = true; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    bool running = false;
};

class StuckBackend final : public platform::AudioBackend {
public:
    platform::AudioOutputRoute defaultOutput(bool) override { return {}; }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat&) override {
        return std::make_unique<SilentDevice>();
    }
    bool isAvailable() const override { return true; }
    std::optional<platform::AudioInputRoute> defaultInput() override { return platform::AudioInputRoute{}; }
    std::unique_ptr<platform::AudioDevice> makeInput(const platform::AudioInputRoute&,
                                                     const platform::AudioStreamFormat&) override {
        return std::make_unique<SilentDevice>();
    }
};

// A microphone of steady 440 Hz blocks whose last stream the test can silence.
class FreezableBackend final : public platform::AudioBackend {
public:
    explicit FreezableBackend(common::Clock& clock) : m_clock(clock) {}
    platform::AudioOutputRoute defaultOutput(bool) override { return {}; }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute&,
                                                      const platform::AudioStreamFormat& format) override {
        return std::make_unique<platform::NullAudioDevice>(format, m_clock);
    }
    bool isAvailable() const override { return true; }
    std::optional<platform::AudioInputRoute> defaultInput() override {
        return platform::AudioInputRoute{QStringLiteral("Freezable"), 48000, 1, 0};
    }
    std::unique_ptr<platform::AudioDevice> makeInput(const platform::AudioInputRoute&,
                                                     const platform::AudioStreamFormat& format) override {
        auto device = std::make_unique<platform::NullAudioDevice>(format, m_clock);
        device->setInputSignal([](std::int64_t first, float* const* channels, int count, int frames) {
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < frames; ++i)
                    channels[c][i] = float(0.3 * std::sin(2 * std::numbers::pi * 440.0 * double(first + i) / 48000.0));
        });
        last = device.get();
        return device;
    }
    platform::NullAudioDevice* last = nullptr;

private:
    common::Clock& m_clock;
};

} // namespace

TEST_F(TunerTest, RecordedTonesArePublishedAsNoteFrequencyAndCents) {
    for (const Expected& e : tones()) {
        SCOPED_TRACE(e.tone.name);
        feed(render(e.tone, 0.2, 2.0));
        makeTuner();
        const auto begin = clock.uptime();
        testsupport::await(tuner->start());
        ASSERT_TRUE(tuner->isListening()) << tuner->status().toStdString();
        EXPECT_EQ(tuner->status(), ZaveTuner::listeningText);

        std::vector<double> frequencies;
        std::vector<double> cents;
        int readings = 0;
        listen(1500ms, [&](common::Clock::Duration now) {
            if (!tuner->estimate())
                return;
            ++readings;
            // Readings from half a second into the note on, when it rings steadily.
            if (now - begin < 700ms)
                return;
            ASSERT_TRUE(tuner->estimate()->frequency.has_value()) << "at " << now.count() / 1e6 << " ms";
            EXPECT_EQ(ZaveTuner::noteName(*tuner->estimate()->frequency), e.note);
            frequencies.push_back(*tuner->estimate()->frequency);
            cents.push_back(*tuner->estimate()->cents());
        });
        ASSERT_GE(frequencies.size(), 10u);
        std::sort(frequencies.begin(), frequencies.end());
        std::sort(cents.begin(), cents.end());
        EXPECT_NEAR(frequencies[frequencies.size() / 2], e.frequency, e.frequencyTolerance);
        EXPECT_NEAR(cents[cents.size() / 2], e.cents, e.centsTolerance);
        if (e.tone.vibratoCents == 0) {
            EXPECT_NEAR(cents.back() - cents.front(), 0, 0.5) << "a steady tone reads steadily";
        }
        // One reading per tap buffer that finds the worker free: about one every 21 ms here.
        EXPECT_GE(readings, 1500 / 25);
        tuner->stop();
        EXPECT_FALSE(tuner->estimate().has_value());
        EXPECT_EQ(tuner->status(), ZaveTuner::offText);
        tuner.reset();
    }
}

TEST_F(TunerTest, ANoteIsReadWithin100MillisecondsOfItsOnset) {
    constexpr double silence = 0.5;
    for (const Expected& e : tones()) {
        SCOPED_TRACE(e.tone.name);
        feed(render(e.tone, silence, 1.0));
        makeTuner();
        const auto begin = clock.uptime();
        testsupport::await(tuner->start());
        ASSERT_TRUE(tuner->isListening());

        std::optional<common::Clock::Duration> readAt;
        bool quietBeforeOnset = true;
        listen(1000ms, [&](common::Clock::Duration now) {
            const auto& estimate = tuner->estimate();
            const bool right = estimate && estimate->frequency &&
                               ZaveTuner::noteName(*estimate->frequency) == e.note &&
                               std::abs(*estimate->cents() - e.cents) < 15;
            if (now - begin < std::chrono::duration_cast<common::Clock::Duration>(std::chrono::duration<double>(silence)))
                quietBeforeOnset = quietBeforeOnset && !(estimate && estimate->frequency);
            else if (right && !readAt)
                readAt = now - begin;
        });
        EXPECT_TRUE(quietBeforeOnset) << "room noise before the note gives no pitch";
        ASSERT_TRUE(readAt.has_value());
        // The null microphone hands a block over as its first frame begins; a sound card hands
        // it over when its last frame has arrived, one 5 ms block later.
        const double latency = std::chrono::duration<double>(*readAt).count() - silence + 0.005;
        std::cout << "[ onset ] " << e.tone.name << ": read " << latency * 1000 << " ms after the onset\n";
        EXPECT_LE(latency, 0.100);
        tuner->stop();
        tuner.reset();
    }
}

// E6 lies above the detector's range (32–1200 Hz): its readings carry no frequency, never the
// octave below, so the screen shows no note rather than a wrong one.
TEST_F(TunerTest, AToneAboveTheRangeIsPublishedWithoutAFrequency) {
    feed(render({"high E", 1318.5, {}}, 0.1, 1.5));
    makeTuner();
    testsupport::await(tuner->start());
    int readings = 0;
    listen(1000ms, [&](common::Clock::Duration) {
        if (!tuner->estimate())
            return;
        ++readings;
        EXPECT_FALSE(tuner->estimate()->frequency.has_value()) << *tuner->estimate()->frequency;
        EXPECT_FALSE(tuner->estimate()->cents().has_value());
    });
    EXPECT_GE(readings, 30);
    ASSERT_TRUE(tuner->estimate().has_value());
    EXPECT_GT(tuner->estimate()->confidence, 0.5) << "heard as a clear tone, outside the range";
    EXPECT_TRUE(tuner->isListening());
}

TEST_F(TunerTest, WithoutAMicrophoneTheTunerSaysAccessIsDeniedAndTouchesNothing) {
    makeTuner();
    testsupport::await(tuner->start());
    EXPECT_FALSE(tuner->isActive());
    EXPECT_FALSE(tuner->isListening());
    EXPECT_EQ(tuner->status(), ZaveTuner::deniedText);
    EXPECT_FALSE(tuner->estimate().has_value());
    EXPECT_EQ(claims, 0) << "the session is not asked for a microphone that is not there";
    EXPECT_FALSE(session.isActive());

    // A stop on the idle tuner shows the stopped text and gives nothing back.
    tuner->stop();
    EXPECT_EQ(tuner->status(), ZaveTuner::offText);
    EXPECT_EQ(releases, 0);
}

TEST_F(TunerTest, ABusyMicrophoneCountsAsRefusedAndIsReleased) {
    auto input = platform::NullAudioBackend::NullInput{};
    input.opens = false;
    backend->setInput(input);
    makeTuner();
    testsupport::await(tuner->start());
    EXPECT_FALSE(tuner->isActive());
    EXPECT_EQ(tuner->status(), ZaveTuner::deniedText);
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(releases, 1) << "what the start claimed is given back";
    EXPECT_FALSE(session.isActive());
}

TEST_F(TunerTest, TheSessionDecidesWhoHasTheMicrophone) {
    feed(render({"A", 440, {}}, 0, 2));
    // The session refuses (a take records, or the microphone is already claimed).
    sessionAgrees = false;
    makeTuner();
    testsupport::await(tuner->start());
    EXPECT_FALSE(tuner->isActive());
    EXPECT_EQ(tuner->status(), ZaveTuner::inUseText);
    EXPECT_FALSE(session.isActive()) << "nothing was touched";
    EXPECT_EQ(releases, 0);

    // The session agrees: the tuner sets the audio session up for measuring and gives it back.
    sessionAgrees = true;
    testsupport::await(tuner->start());
    EXPECT_TRUE(tuner->isListening());
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.category(), platform::AudioSession::Category::record);
    EXPECT_DOUBLE_EQ(session.preferredIOBufferDuration(), 0.005);
    // A second start while listening changes nothing.
    testsupport::await(tuner->start());
    EXPECT_EQ(claims, 2);
    tuner->stop();
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(releases, 1);

    // A teacher lesson recording holds the microphone: the tuner listens alongside it and
    // neither claims nor releases the audio session.
    lessonRecording = true;
    testsupport::await(tuner->start());
    EXPECT_TRUE(tuner->isListening());
    listen(300ms);
    EXPECT_TRUE(tuner->estimate() && tuner->estimate()->frequency);
    EXPECT_EQ(claims, 2);
    EXPECT_FALSE(session.isActive());
    tuner->stop();
    EXPECT_EQ(releases, 1);
}

TEST_F(TunerTest, AnInputThatStallsStopsListeningButQuietInputDoesNot) {
    // Quiet input still gives readings (without a frequency): listening goes on.
    feed(std::vector<float>(48000 * 5, 0.0f));
    makeTuner();
    testsupport::await(tuner->start());
    listen(4000ms);
    EXPECT_TRUE(tuner->isListening());
    ASSERT_TRUE(tuner->estimate().has_value());
    EXPECT_FALSE(tuner->estimate()->frequency.has_value()) << "quiet readings are published too";
    tuner->stop();
    tuner.reset();

    // A stream that delivers nothing.
    platform::AudioSession stuck{std::make_unique<StuckBackend>(), clock};
    ZaveTuner stalled(stuck, clock);
    stalled.beforeInput = [] { return true; };
    testsupport::await(stalled.start());
    ASSERT_TRUE(stalled.isListening());
    // A sound server may hold a new input a few seconds before its first block: no stall is
    // called while it starts.
    for (int second = 1; second < 4; ++second) {
        clock.advance(1000ms);
        settle();
        EXPECT_TRUE(stalled.isListening()) << "still starting after " << second << " s";
    }
    clock.advance(1000ms);
    settle();
    EXPECT_FALSE(stalled.isListening()) << "the start is over at four seconds";
    EXPECT_EQ(stalled.status(), ZaveTuner::stalledText);
}

TEST_F(TunerTest, AfterItsStartAnInputThatStopsDeliveringStallsAfterMoreThanTwoSeconds) {
    FreezableBackend* frozen = new FreezableBackend(clock);
    platform::AudioSession freezing{std::unique_ptr<platform::AudioBackend>(frozen), clock};
    ZaveTuner stalling(freezing, clock);
    stalling.beforeInput = [] { return true; };
    testsupport::await(stalling.start());
    ASSERT_TRUE(stalling.isListening());
    auto step = [&](std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 5ms) {
            clock.advance(5ms);
            stalling.drainInput();
            QCoreApplication::processEvents();
        }
    };
    step(5500ms);
    ASSERT_TRUE(stalling.estimate().has_value());
    // The stream stops calling back without saying so. The watchdog looks once a second (at
    // whole seconds from the start): at 7 s the last reading is 1.5 s old, at 8 s 2.5 s.
    frozen->last->stop();
    step(1500ms);
    EXPECT_TRUE(stalling.isListening()) << "up to two seconds without a reading are tolerated";
    step(1000ms);
    EXPECT_FALSE(stalling.isListening());
    EXPECT_EQ(stalling.status(), ZaveTuner::stalledText);
}

TEST_F(TunerTest, AudioSessionEventsStopListeningWithTheirReason) {
    using AS = platform::AudioSession;
    struct Case {
        const char* name;
        std::function<void(AS&)> post;
        std::optional<QString> status; // none: listening goes on
    };
    const std::vector<Case> cases = {
        {"interruption began", [](AS& s) { s.postInterruption(AS::InterruptionType::began); }, ZaveTuner::interruptedText},
        {"interruption ended", [](AS& s) { s.postInterruption(AS::InterruptionType::ended); }, std::nullopt},
        {"category change", [](AS& s) { s.postRouteChange(AS::RouteChangeReason::categoryChange); }, std::nullopt},
        {"device gone", [](AS& s) { s.postRouteChange(AS::RouteChangeReason::oldDeviceUnavailable); },
         ZaveTuner::deviceChangedText},
        {"new device", [](AS& s) { s.postRouteChange(AS::RouteChangeReason::newDeviceAvailable); },
         ZaveTuner::deviceChangedText},
        {"services reset", [](AS& s) { s.postMediaServicesReset(); }, ZaveTuner::restartedText},
    };
    feed(render({"A", 440, {}}, 0, 30));
    makeTuner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::await(tuner->start());
        ASSERT_TRUE(tuner->isListening());
        const int releasesBefore = releases;
        c.post(session);
        settle();
        if (c.status) {
            EXPECT_FALSE(tuner->isActive());
            EXPECT_EQ(tuner->status(), *c.status);
            EXPECT_EQ(releases, releasesBefore + 1);
        } else {
            EXPECT_TRUE(tuner->isListening());
            tuner->stop();
        }
    }
}

TEST_F(TunerTest, ALostMicrophoneIsReopenedOnceThenTheTunerStops) {
    feed(render({"A", 440, {}}, 0, 30));
    makeTuner();
    testsupport::await(tuner->start());
    listen(200ms);
    ASSERT_TRUE(tuner->estimate().has_value());
    backend->failInputs(QStringLiteral("unplugged"));
    settle();
    EXPECT_TRUE(tuner->isListening()) << "the first loss reopens the microphone";
    EXPECT_EQ(tuner->status(), ZaveTuner::listeningText);
    int readings = 0;
    listen(300ms, [&](common::Clock::Duration) { readings += tuner->estimate().has_value() ? 1 : 0; });
    EXPECT_GT(readings, 0) << "readings come from the reopened stream";

    backend->failInputs(QStringLiteral("unplugged"));
    settle();
    EXPECT_FALSE(tuner->isListening());
    EXPECT_EQ(tuner->status(), ZaveTuner::deviceChangedText);
    EXPECT_FALSE(tuner->estimate().has_value());

    // A new start has its own reopen again.
    testsupport::await(tuner->start());
    listen(200ms);
    backend->failInputs(QStringLiteral("unplugged"));
    settle();
    EXPECT_TRUE(tuner->isListening());
}

TEST_F(TunerTest, AReopenThatFailsStopsTheTunerWithTheDeviceChange) {
    feed(render({"A", 440, {}}, 0, 5));
    makeTuner();
    testsupport::await(tuner->start());
    listen(200ms);
    backend->setInput(std::nullopt);
    backend->failInputs(QStringLiteral("unplugged"));
    settle();
    EXPECT_FALSE(tuner->isListening());
    EXPECT_EQ(tuner->status(), ZaveTuner::deviceChangedText);
}

TEST(TunerNotes, NamesFollowTheNearestEqualTemperedNoteWithoutOctave) {
    const std::vector<std::pair<double, QString>> cases = {
        {440.0, QStringLiteral("A")},   {466.16, QStringLiteral("B♭")}, {277.18, QStringLiteral("D♭")},
        {369.99, QStringLiteral("F♯")}, {261.63, QStringLiteral("C")},  {82.41, QStringLiteral("E")},
        // Exactly half-way between A and B♭ goes up; MIDI −1 is a B.
        {440.0 * std::pow(2.0, 0.5 / 12), QStringLiteral("B♭")},
        {440.0 * std::pow(2.0, -70.0 / 12), QStringLiteral("B")},
    };
    for (const auto& [f, name] : cases)
        EXPECT_EQ(ZaveTuner::noteName(f), name) << f;
    EXPECT_EQ(ZaveTuner::noteName(0), QString());
    EXPECT_EQ(ZaveTuner::noteName(std::nan("")), QString());
}
