// App-mix takes on the audio engine's graph over a null output that remembers what it played:
// the take is the output frame for frame; a disk that fills up ends the take with what was
// written; and the writer itself, buffer by buffer.

#include "RecorderFixture.h"

#include "support/AllocationCounter.h"

#include "Veltrane/Platform/NullAudioDevice.h"
#include "Veltrane/Recording/ZaveRecordingSources.h"

#include "Common/Json.h"

using namespace recordertest;

namespace {

// The null output, keeping every frame the graph played.
class PlayedOutput final : public platform::AudioDevice, private platform::AudioIOCallback {
public:
    // Takes ownership of the wrapped device but only borrows the frame store, so `played` must
    // outlive the device.
    PlayedOutput(std::unique_ptr<platform::AudioDevice> inner, std::vector<std::vector<float>>& played)
        : m_inner(std::move(inner)), m_played(played) {}
    QString name() const override { return m_inner->name(); }
    bool isNull() const override { return true; }
    platform::AudioStreamFormat format() const override { return m_inner->format(); }
    void start(platform::AudioIOCallback* callback) override {
        m_target = callback;
        // Handing over `this` instead of the graph's callback puts process() between the device
        // and the graph. The target is stored first because the device may ask for audio as soon
        // as it has started.
        m_inner->start(this);
    }
    void stop() override { m_inner->stop(); }
    bool isRunning() const override { return m_inner->isRunning(); }

private:
    void process(const platform::AudioBlockTime& time, const float* const* input, int inputChannels,
                 float* const* output, int outputChannels, int frames) noexcept override {
        // The graph has to fill `output` before it is copied below; copied earlier, the buffers
        // would not yet hold this block's audio.
        m_target->process(time, input, inputChannels, output, outputChannels, frames);
        // The first block creates one vector per channel. Later blocks with the same channel count
        // leave the collected frames alone, so the history grows by `frames` on each channel.
        m_played.resize(size_t(outputChannels));
        for (int c = 0; c < outputChannels; ++c)
            m_played[size_t(c)].insert(m_played[size_t(c)].end(), output[c], output[c] + frames);
    }

    std::unique_ptr<platform::AudioDevice> m_inner;
    std::vector<std::vector<float>>& m_played;
    // Borrowed from start()'s caller and null until then; process() uses it without a check, so no
    // block may arrive before start().
    platform::AudioIOCallback* m_target = nullptr;
};

class RememberingBackend final : public platform::AudioBackend {
public:
    RememberingBackend(common::Clock& clock, std::vector<std::vector<float>>& played)
        : m_null(48000, clock), m_played(played) {}
    platform::AudioOutputRoute defaultOutput(bool rescan) override { return m_null.defaultOutput(rescan); }
    std::unique_ptr<platform::AudioDevice> makeOutput(const platform::AudioOutputRoute& route,
                                                      const platform::AudioStreamFormat& format) override {
        // Each output made here appends to the same store, so an output made again later continues
        // the history instead of starting a new one.
        return std::make_unique<PlayedOutput>(m_null.makeOutput(route, format), m_played);
    }
    bool isAvailable() const override { return true; }

private:
    platform::NullAudioBackend m_null;
    std::vector<std::vector<float>>& m_played;
};

class AppMixTakes : public RecorderTest {
protected:
    // build() gives the engine this session when it is set, while the recorder keeps the fixture's
    // own. It must be set before build(), or the engine would play through the plain null output
    // and `played` would stay empty.
    AppMixTakes() { engineSession = &output; }

    // A seeded noise on an audition player of the graph, so no stretch of the output repeats.
    void playNoise() {
        auto& graph = engine->ensureGraph();
        // Four seconds of mono, longer than the 3000 ms that the longest take here records.
        auto buffer = audio::AudioBuffer::make({graph.sampleRate(), 1}, 48000 * 4);
        std::uint32_t seed = 12345;
        for (std::uint32_t i = 0; i < buffer->frameLength(); ++i) {
            // The multiplication wraps modulo 2^32, which is well defined for unsigned values, and
            // the fixed seed gives the same noise on every run.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1); shifted by a half and scaled by 0.6
            // they give samples in [-0.3, 0.3), well clear of clipping.
            buffer->channel(0)[i] = float(double(seed >> 8) / double(1u << 24) - 0.5) * 0.6f;
        }
        graph.auditionNodes[0]->scheduleBuffer(buffer, std::nullopt, true);
        graph.auditionNodes[0]->play();
    }

    // Where the take's first frame is in what the output played: found by the take's first
    // sounding stretch (silence matches anywhere).
    std::optional<size_t> offsetOf(const Decoded& take) const {
        const auto& first = take.channels[0];
        const auto& out = played[0];
        // For a take that is silent throughout, this is the channel's size, and the check below
        // then reports no match.
        const auto sounding = size_t(std::find_if(first.begin(), first.end(), [](float v) { return v != 0; }) - first.begin());
        // The comparison reads 64 samples from the first sounding one, so a take with fewer left
        // cannot be placed.
        if (sounding + 64 > first.size())
            return std::nullopt;
        // The bound keeps the whole take inside the output, so callers can compare all its frames
        // from the returned offset without running past the end. The result is the place of the
        // take's frame 0, not of its first sound: with 10 silent frames and a match at output
        // frame 1034, it is 1024.
        for (size_t k = 0; k + size_t(take.frames()) <= out.size(); ++k)
            if (std::equal(first.begin() + std::ptrdiff_t(sounding), first.begin() + std::ptrdiff_t(sounding + 64),
                           out.begin() + std::ptrdiff_t(k + sounding)))
                return k;
        return std::nullopt;
    }

    // Declared before `output`, whose backend and devices hold a reference to it: members are
    // built in this order and destroyed in reverse.
    std::vector<std::vector<float>> played;
    platform::AudioSession output{std::make_unique<RememberingBackend>(clock, played), clock};
};

TEST_F(AppMixTakes, TheTakeIsTheGraphsOutputFrameForFrame) {
    build();
    // The noise is already scheduled when the take starts, so the take begins at an offset the
    // test cannot know beforehand and has to search for.
    playNoise();
    startTake(ZaveRecordingSource::appAudio);
    EXPECT_TRUE(engine->appCaptureInstalled());
    EXPECT_EQ(recorder->source(), ZaveRecordingSource::appAudio);
    record(2000ms);
    // The noise stays below 0.3 in magnitude before the graph mixes it, so the lower bound only
    // has to tell sound from silence.
    EXPECT_GT(recorder->inputLevel(), 0.05) << "the meter shows the mix's peak";
    EXPECT_LE(recorder->inputLevel(), 1.0);
    recorder->stop(std::nullopt);
    finish();
    ASSERT_EQ(recorder->stateKind(), Kind::saved);
    EXPECT_FALSE(engine->appCaptureInstalled());

    const Decoded take = decode(takePath());
    EXPECT_EQ(take.rate, 48000);
    ASSERT_EQ(take.channels.size(), played.size());
    // Two seconds are 96000 frames; the tolerance is two of the tap's 1024-frame buffers.
    EXPECT_NEAR(double(take.frames()), 2 * 48000.0, 2048.0);
    EXPECT_EQ(take.frames() % 1024, 0) << "the tap hands over whole 1024-frame buffers";
    EXPECT_DOUBLE_EQ(recorder->elapsed(), double(take.frames()) / 48000.0);
    const auto offset = offsetOf(take);
    ASSERT_TRUE(offset) << "the take's opening is somewhere in the output";
    // The offset was found on channel 0 alone. Using it for every channel also proves that the
    // channels stayed aligned with each other.
    for (size_t c = 0; c < played.size(); ++c)
        EXPECT_TRUE(std::equal(take.channels[c].begin(), take.channels[c].end(),
                               played[c].begin() + std::ptrdiff_t(*offset)))
            << "channel " << c;
}

TEST_F(AppMixTakes, AFullDiskEndsTheTakeWithTheAudioWrittenBeforeIt) {
    // Room for the header and exactly one second of 48 kHz stereo float.
    captureOptions.sizeLimit = 4096 + 48000 * 8;
    build();
    playNoise();
    startTake(ZaveRecordingSource::appAudio);
    // Asks for three times the audio that fits, so the limit is reached in the middle of
    // recording.
    record(3000ms);
    // stop() is not called: the write failure has to end the take by itself, or this wait would
    // run into its 10 s limit.
    finish();
    EXPECT_EQ(recorder->stateKind(), Kind::saved);
    EXPECT_EQ(recorder->stopReason(), QStringLiteral("Audio write failed: No space left on device"));
    const Decoded take = decode(takePath());
    // At 8 bytes a frame, 384000 bytes hold 48000 frames: 46 whole buffers (47104 frames) and 896
    // frames of the 47th. The exact count shows that the part of a buffer that still fits is kept.
    EXPECT_EQ(take.frames(), 48000);
    const auto offset = offsetOf(take);
    ASSERT_TRUE(offset);
    EXPECT_TRUE(std::equal(take.channels[0].begin(), take.channels[0].end(), played[0].begin() + std::ptrdiff_t(*offset)));
}

// ---- The writer, buffer by buffer ----

class AppAudioWriter : public ::testing::Test {
protected:
    // The right side has the opposite sign and half the size, so the two sides can be told apart
    // and the left one sets the peak.
    std::shared_ptr<audio::AudioBuffer> buffer(float value, std::uint32_t frames = 1024) {
        auto b = audio::AudioBuffer::make({48000, 2}, frames);
        for (int c = 0; c < 2; ++c)
            std::fill_n(b->channel(c), frames, c == 0 ? value : -value / 2);
        return b;
    }
    QString path() const { return dir.path() + QStringLiteral("/take.caf"); }
    QTemporaryDir dir;
};

TEST_F(AppAudioWriter, ThePeakIsThatOfTheLastBufferAcrossItsChannels) {
    ZaveAppAudioCapture capture(path(), {48000, 2});
    EXPECT_EQ(capture.read().peak, 0.0f);
    // The left side is -0.8 and the right 0.4, so a peak of 0.8 shows that magnitudes are
    // compared, not signed values.
    capture.append(*buffer(-0.8f));
    EXPECT_EQ(capture.read().peak, 0.8f);
    capture.append(*buffer(0.0f));
    const auto reading = capture.read();
    EXPECT_EQ(reading.peak, 0.0f) << "not a running maximum: silence drops the meter";
    EXPECT_EQ(reading.frames, 2048);
    EXPECT_EQ(reading.rate, 48000);
    EXPECT_EQ(reading.failure, std::nullopt);
}

// Each side of the mix lands in its own channel of the file, in order: the sides differ in every
// frame, so a swap or one side written twice shows.
TEST_F(AppAudioWriter, EachSideIsWrittenToItsOwnChannel) {
    ZaveAppAudioCapture capture(path(), {48000, 2});
    std::vector<float> left, right;
    for (int block = 0; block < 3; ++block) {
        auto b = audio::AudioBuffer::make({48000, 2}, 1024);
        for (std::uint32_t i = 0; i < 1024; ++i) {
            // Counts from 1 to 3072 across the three blocks, so no frame repeats and a lost or
            // reordered block would show too.
            const auto n = float(block * 1024 + int(i) + 1);
            // Dividing by powers of two keeps the values exact in a float. The left side reaches
            // 0.375 and the right -0.1875, inside full scale.
            b->channel(0)[i] = n / 8192.0f;
            b->channel(1)[i] = -n / 16384.0f;
            left.push_back(b->channel(0)[i]);
            right.push_back(b->channel(1)[i]);
        }
        capture.append(*b);
    }
    capture.close();
    const Decoded take = decode(path());
    ASSERT_EQ(take.channels.size(), 2u);
    // Whatever the file stores, a reader gives back each sample as it was or as 16-bit storage makes it.
    for (int c = 0; c < 2; ++c) {
        const auto& wrote = c == 0 ? left : right;
        ASSERT_EQ(take.channels[size_t(c)].size(), wrote.size()) << "channel " << c;
        for (size_t i = 0; i < wrote.size(); ++i)
            ASSERT_TRUE(take.channels[size_t(c)][i] == wrote[i] || take.channels[size_t(c)][i] == stored16(wrote[i]))
                << "channel " << c << " frame " << i << ": " << take.channels[size_t(c)][i];
    }
}

TEST_F(AppAudioWriter, BuffersAfterCloseOrAFailureAreDropped) {
    {
        ZaveAppAudioCapture capture(path(), {48000, 2});
        capture.append(*buffer(0.5f));
        capture.close();
        // Dropped as a whole: neither the frame count nor the meter moves, so the peak stays at
        // 0.5 and not 0.9.
        capture.append(*buffer(0.9f));
        EXPECT_EQ(capture.read().frames, 1024);
        EXPECT_EQ(capture.read().peak, 0.5f);
    }
    EXPECT_EQ(decode(path()).frames(), 1024);

    // The writer refuses a path that is already taken, so the first half's file has to go before
    // the second capture is made.
    QFile::remove(path());
    platform::CaptureFile::Options full;
    // Room for the header and one 1024-frame stereo float buffer, so the second append is the one
    // that fails.
    full.sizeLimit = 4096 + 1024 * 8;
    ZaveAppAudioCapture capture(path(), {48000, 2}, full);
    capture.append(*buffer(0.5f));
    capture.append(*buffer(0.6f));
    // The failure is read only after drain(), once the appended buffers have been dealt with.
    capture.drain();
    EXPECT_EQ(capture.read().failure, QStringLiteral("No space left on device"));
    capture.append(*buffer(0.7f));
    capture.drain();
    EXPECT_EQ(capture.read().failure, QStringLiteral("No space left on device")) << "the first failure is kept";
    // The 0.6 buffer reached the meter although its audio did not fit in the file; the 0.7 one
    // came after the failure and was dropped before metering.
    EXPECT_EQ(capture.read().peak, 0.6f) << "a dropped buffer changes nothing";
    capture.close();
    EXPECT_EQ(decode(path()).frames(), 1024);
}

TEST_F(AppAudioWriter, AFileOrLinkAlreadyThereIsNotOverwritten) {
    QFile existing(path());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier bytes");
    existing.close();
    // The constructor itself must refuse, before any append, and the bytes read back below show
    // that it did not truncate the file first.
    EXPECT_EQ(testsupport::outcome([&] { ZaveAppAudioCapture capture(path(), {48000, 2}); }),
              QStringLiteral("The take's audio file already exists."));
    EXPECT_EQ(*testsupport::readFile(path()), QByteArray("earlier bytes"));
}

TEST_F(AppAudioWriter, AppendingOnTheAudioThreadAllocatesNothing) {
    ZaveAppAudioCapture capture(path(), {48000, 2});
    // Made before the counter starts, since building a buffer allocates.
    auto loud = buffer(0.5f), quiet = buffer(0.1f);
    const testsupport::AllocationCounter counter;
    // A hundred buffers are 102400 frames, over two seconds at 48 kHz, so an allocation that comes
    // only now and then, as when a queue grows, would be counted too.
    for (int i = 0; i < 100; ++i)
        capture.append(i % 2 ? *loud : *quiet);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(RecordingSources, AreNamedByTheirRawValuesInOrder) {
    EXPECT_EQ(common::json::allCases<ZaveRecordingSource>(),
              (std::vector<ZaveRecordingSource>{ZaveRecordingSource::microphone, ZaveRecordingSource::appAudio}));
    const struct {
        const char* raw;
        // Empty where the text must match no source: the lookup is case-sensitive and accepts no
        // short forms.
        std::optional<ZaveRecordingSource> source;
    } rows[] = {
        {"Microphone", ZaveRecordingSource::microphone},
        {"App audio", ZaveRecordingSource::appAudio},
        {"app audio", std::nullopt},
        {"Mic", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(common::json::fromRawValue<ZaveRecordingSource>(QString::fromUtf8(row.raw)), row.source);
        // Only rows with a source can be turned back into text, which checks that both directions
        // agree.
        if (row.source) {
            EXPECT_EQ(common::json::rawValue(*row.source), QString::fromUtf8(row.raw));
        }
    }
}

} // namespace
