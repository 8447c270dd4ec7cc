#include "support/TestSupport.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/internal/StemStreams.h"

#include <cmath>
#include <numbers>

using namespace stems;

namespace {

// A file of `frames` frames at 1000 Hz whose frame n holds n + 1, of which only `holds` frames
// can actually be read.
class CountingFile final : public StemFile {
public:
    explicit CountingFile(std::int64_t frames, std::int64_t holds = -1) : m_frames(frames), m_holds(holds < 0 ? frames : holds) {}
    double sampleRate() const override { return 1000; }
    int channels() const override { return 1; }
    std::int64_t frames() const override { return m_frames; }
    std::int64_t read(std::int64_t from, std::int64_t count, float* const* out) override {
        const std::int64_t n = std::clamp<std::int64_t>(m_holds - from, 0, count);
        for (std::int64_t i = 0; i < n; ++i)
            out[0][i] = float(from + i + 1);
        return n;
    }

private:
    std::int64_t m_frames;
    std::int64_t m_holds;
};

std::vector<float> readCursor(TrackCursor& cursor, std::int64_t count, std::int64_t chunk) {
    std::vector<float> out(static_cast<std::size_t>(count));
    for (std::int64_t done = 0; done < count; done += chunk) {
        float* at = out.data() + done;
        cursor.read(std::min(chunk, count - done), &at);
    }
    return out;
}

} // namespace

// Which file frame each frame of a run plays (file frame n holds n + 1; 0 is silence).
TEST(TrackCursor, LaysTheTrackOnTheRun) {
    struct Case {
        const char* name;
        TrackPlacement track;
        RunPlacement run;
        std::int64_t first;
        std::vector<std::pair<std::int64_t, float>> expected; // run frame → value
    };
    const std::vector<Case> cases{
        {"inside the track", {0, 1, 0}, {0.2, 0.3, false, 0.1}, 0,
         {{0, 301}, {199, 500}, {200, 0}, {250, 0}}},
        {"what leads up to the run", {0, 1, 0}, {0.2, 0.3, false, 0.0}, -50, {{-50, 151}, {-1, 200}, {0, 201}}},
        {"a track placed late, from a later file time", {0.25, 0.6, 0.5}, {0, 1, false, 0}, 0,
         {{0, 0}, {499, 0}, {500, 251}, {849, 600}, {850, 0}}},
        {"a track that ends inside the region", {0, 0.15, 0}, {0.1, 0.3, false, 0}, 0, {{49, 150}, {50, 0}, {299, 0}}},
        {"loop wraps", {0, 1, 0}, {0.1, 0.05, true, 0.02}, 0,
         {{0, 121}, {29, 150}, {30, 101}, {79, 150}, {80, 101}, {1029, 150}, {1030, 101}}},
        {"a loop longer than the file", {0, 0.5, 0}, {0.4, 0.2, true, 0}, 0, {{99, 500}, {100, 0}, {199, 0}, {200, 401}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFile file(1000);
        TrackCursor cursor(file, c.track, c.run, c.first, 0);
        // Odd chunk sizes: the boundaries must not depend on how the reads are cut.
        const auto out = readCursor(cursor, 1100, 37);
        for (const auto& [frame, value] : c.expected)
            EXPECT_EQ(out[std::size_t(frame - c.first)], value) << "run frame " << frame;
    }
}

// With a cross-fade, each wrap starts from the audio after the region's end and fades into the
// region's start at equal power; before the first wrap nothing is faded.
TEST(TrackCursor, CrossFadesEachLoopWrap) {
    CountingFile file(1000);
    TrackCursor cursor(file, {0, 1, 0}, {0.1, 0.05, true, 0}, 0, 10);
    const auto out = readCursor(cursor, 200, 7);
    for (std::int64_t j = 0; j < 50; ++j)
        EXPECT_EQ(out[std::size_t(j)], float(101 + j));
    for (std::int64_t wrap : {50, 100, 150})
        for (std::int64_t i = 0; i < 10; ++i) {
            const double x = (double(i) + 0.5) / 10;
            const double head = 101 + i;
            const double tail = 151 + i;
            EXPECT_NEAR(out[std::size_t(wrap + i)], head * std::sin(x * std::numbers::pi / 2) + tail * std::cos(x * std::numbers::pi / 2), 1e-3)
                << "wrap at " << wrap << ", frame " << i;
        }
    EXPECT_EQ(out[60], 111.0f);
}

// A file that holds fewer frames than it announced is reported as changed, not played as
// silence.
TEST(TrackCursor, AFileShorterThanAnnouncedIsAChangedFile) {
    CountingFile file(1000, 400);
    TrackCursor cursor(file, {0, 1, 0}, {0, 1, false, 0}, 0, 0);
    std::vector<float> out(300);
    float* at = out.data();
    cursor.read(300, &at);
    try {
        cursor.read(300, &at);
        FAIL() << "read past the data";
    } catch (const ZaveAudioError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Original audio metadata changed. Inspect it again before playing."));
    }
}

// What the converters give back lines up with their input: frame k of the output is input time
// k / output rate × speed, exactly for the resampler and, once its priming is fed, within a few
// milliseconds for the stretcher (it puts an onset in its place to about a millisecond; without
// the priming it would be off by half a grain).
TEST(RateConverter, OutputLinesUpWithTheInput) {
    struct Case {
        const char* name;
        double inputRate, outputRate, speed, semitones;
        std::int64_t tolerance; // output frames
    };
    for (const Case& c : {Case{"resampling", 44100, 48000, 1, 0, 1}, Case{"slower", 48000, 48000, 0.5, 0, 400},
                          Case{"faster, from another rate", 44100, 48000, 1.5, 0, 400},
                          Case{"transposed", 48000, 48000, 1, 2, 400}}) {
        SCOPED_TRACE(c.name);
        auto converter = RateConverter::make(1, c.inputRate, c.outputRate, c.speed, c.semitones);
        // Silence, then from input frame `onset` on a tone: where does the tone begin in the output?
        const std::int64_t onset = std::llround(0.5 * c.inputRate);
        auto input = [&](std::int64_t n) {
            return n < onset ? 0.0f : float(0.5 * std::sin(2 * std::numbers::pi * 300 * double(n - onset) / c.inputRate));
        };
        FrameFifo out(1);
        std::int64_t next = -converter->primingFrames();
        std::vector<float> block;
        while (out.size() < std::int64_t(1.5 * c.outputRate / c.speed)) {
            const std::int64_t n = converter->wanted(4096);
            block.resize(std::size_t(n));
            for (std::int64_t i = 0; i < n; ++i)
                block[std::size_t(i)] = input(next + i);
            next += n;
            const float* planes[] = {block.data()};
            converter->process(planes, n, out);
        }
        std::vector<float> heard(std::size_t(out.size()));
        float* at = heard.data();
        out.take(out.size(), &at);
        std::int64_t first = -1;
        for (std::size_t k = 0; k < heard.size() && first < 0; ++k)
            if (std::fabs(heard[k]) > 0.25)
                first = std::int64_t(k);
        // The tone first rises above half its amplitude a twelfth of a period after its onset.
        const double expected = (0.5 / c.speed + 1.0 / 300 / 12 / std::pow(2.0, c.semitones / 12)) * c.outputRate;
        EXPECT_NEAR(double(first), expected, double(c.tolerance));
    }
}
