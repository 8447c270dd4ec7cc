#include "support/TestSupport.h"

#include "ChordTuning.h"
#include "StemTestSupport.h"

#include "Veltrane/Audio/internal/TimeStretcher.h"

#include <cmath>
#include <numbers>
#include <random>

// Helpers named for this file: in a unity build it shares a unit with the other stem tests.
namespace stretchertest {

using stemtest::amplitudeAt;
using stemtest::cents;
using stemtest::frequencyNear;

constexpr double rate = 48000;

using Planes = std::vector<std::vector<float>>;

// Stretches `input` (priming of silence first, a second of silence after) in one piece.
Planes stretch(const Planes& input, double step) {
    audio::TimeStretcher stretcher(int(input.size()), rate, step);
    const auto priming = std::size_t(stretcher.primingFrames());
    Planes padded(input.size());
    std::vector<const float*> in;
    for (std::size_t c = 0; c < input.size(); ++c) {
        padded[c].assign(priming, 0.0f);
        padded[c].insert(padded[c].end(), input[c].begin(), input[c].end());
        padded[c].resize(padded[c].size() + std::size_t(rate), 0.0f);
        in.push_back(padded[c].data());
    }
    stretcher.process(in.data(), std::int64_t(padded[0].size()));
    Planes output(input.size(), std::vector<float>(std::size_t(stretcher.available())));
    std::vector<float*> out;
    for (auto& channel : output)
        out.push_back(channel.data());
    stretcher.retrieve(out.data(), stretcher.available());
    return output;
}

std::vector<float> slice(const std::vector<float>& x, double from, double to) {
    return {x.begin() + std::llround(from * rate), x.begin() + std::llround(to * rate)};
}

// Drum-like hits: a burst of noise that dies away within a few milliseconds, every `every`
// seconds from `first` on, over an optional low tone.
struct Hits {
    std::vector<float> samples;
    std::vector<double> times;
};

Hits hits(double seconds, double first, double every, double toneAmplitude) {
    Hits h;
    h.samples.resize(std::size_t(seconds * rate));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    for (std::size_t n = 0; n < h.samples.size(); ++n)
        h.samples[n] = float(toneAmplitude * std::sin(2 * std::numbers::pi * 82.41 * double(n) / rate));
    for (double t = first; t + every < seconds; t += every) {
        h.times.push_back(t);
        const auto at = std::size_t(std::llround(t * rate));
        for (std::size_t n = 0; n < std::size_t(0.03 * rate); ++n)
            h.samples[at + n] += noise(random) * float(std::exp(-double(n) / rate / 0.004));
    }
    return h;
}

// Root mean square of each millisecond of the signal's first difference: the noise of a hit,
// hardly anything of a low held note.
std::vector<double> levels(const std::vector<float>& x) {
    const std::size_t window = std::size_t(rate / 1000);
    std::vector<double> out;
    for (std::size_t i = 1; i + window <= x.size(); i += window) {
        double sum = 0;
        for (std::size_t j = i; j < i + window; ++j)
            sum += double(x[j] - x[j - 1]) * (x[j] - x[j - 1]);
        out.push_back(std::sqrt(sum / double(window)));
    }
    return out;
}

// A C major triad (C4, E4, G4), each note with a soft second partial: no offset lines up all
// of its partials at once.
const double triad[] = {261.63, 329.63, 392.0};

std::vector<float> chord(double seconds) {
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t n = 0; n < out.size(); ++n)
        for (double hz : triad) {
            const double phase = 2 * std::numbers::pi * hz * double(n) / rate;
            out[n] += float(0.15 * std::sin(phase) + 0.04 * std::sin(2 * phase + 0.5));
        }
    return out;
}

// Each note of the triad within 1 cent, read over a second of the output (to a twentieth of a
// cent: the peak of the windowed spectrum, searched finely).
void expectTriadInTune(const std::vector<float>& out, double from) {
    const auto second = slice(out, from, from + 1.0);
    for (double hz : triad)
        EXPECT_NEAR(cents(frequencyNear(second, hz, rate), hz), 0, 1) << hz << " Hz";
}

} // namespace stretchertest

namespace st = stretchertest;

// Slower and faster, a held note keeps its partials' frequencies and its level: grains line up
// with each other instead of beating.
TEST(TimeStretcher, KeepsAHeldNotesFrequenciesAndLevel) {
    const double partials[][2] = {{110, 0.3}, {330, 0.15}};
    std::vector<float> note(std::size_t(3 * st::rate));
    for (std::size_t n = 0; n < note.size(); ++n)
        for (const auto& [hz, amplitude] : partials)
            note[n] += float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / st::rate));
    for (double step : {0.25, 0.5, 0.75, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const auto out = st::stretch({note}, step)[0];
        const double length = 3 / step;
        const auto middle = st::slice(out, length * 0.4, length * 0.4 + 0.5);
        for (const auto& [hz, amplitude] : partials) {
            EXPECT_NEAR(st::cents(st::frequencyNear(middle, hz, st::rate), hz), 0, 1) << hz << " Hz";
            // (Until the grains that reach past the note's end: 0.1 s of input before it, drawn
            // out by a slow step.)
            for (double at = 0.2; at + 0.1 < length - std::max(0.2, 0.1 / step); at += 0.1)
                EXPECT_NEAR(st::amplitudeAt(st::slice(out, at, at + 0.1), hz, st::rate), amplitude, amplitude * 0.03)
                    << hz << " Hz at " << at << " s";
        }
    }
}

// Each hit is heard once, where the speed puts it (input time / step), also over a held note;
// nothing of it comes back later (a grain that took it up again would be heard as an echo).
TEST(TimeStretcher, PlacesEachOnsetOnceWhereTheStepPutsIt) {
    for (double tone : {0.0, 0.2}) {
        for (double step : {0.5, 0.75, 1.5}) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", tone " << tone);
            const st::Hits in = st::hits(3.0, 0.3, 0.35, tone);
            const auto out = st::stretch({in.samples}, step)[0];
            const auto level = st::levels(out);
            for (double t : in.times) {
                const double place = t / step;
                const std::size_t first = stemtest::hitStart(out, std::size_t(std::llround((place - 0.02) * st::rate)),
                                                             std::size_t(std::llround((place + 0.02) * st::rate)));
                EXPECT_NEAR(double(first) / st::rate, place, 0.0015) << "hit at " << t << " s";
                const auto ms = std::size_t(std::llround(place * 1000));
                double peak = 0;
                for (std::size_t i = ms - 20; i < ms + 20; ++i)
                    peak = std::max(peak, level[i]);
                if (tone == 0.0) {
                    // After its own decay (stretched by the step), silence until the next hit.
                    const auto quietFrom = std::size_t(std::llround((t + 0.03) / step * 1000)) + 2;
                    const auto quietTo = std::size_t(std::llround((t + 0.35) / step * 1000)) - 2;
                    double loudest = 0;
                    for (std::size_t i = quietFrom; i < quietTo; ++i)
                        loudest = std::max(loudest, level[i]);
                    EXPECT_LT(loudest, peak * 0.01) << "after the hit at " << t << " s";
                }
            }
        }
    }
}

// All channels take the same grains, so what one channel is of another stays so.
TEST(TimeStretcher, ChannelsShareOneTimeline) {
    const st::Hits in = st::hits(2.0, 0.25, 0.4, 0.2);
    std::vector<float> right(in.samples.size());
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> left = in.samples;
    for (std::size_t n = 0; n < left.size(); ++n) {
        left[n] += noise(random);
        right[n] = -0.5f * left[n];
    }
    const auto out = st::stretch({left, right}, 0.6);
    ASSERT_EQ(out[0].size(), out[1].size());
    double worst = 0;
    for (std::size_t n = 0; n < out[0].size(); ++n)
        worst = std::max(worst, double(std::fabs(out[1][n] + 0.5f * out[0][n])));
    EXPECT_LT(worst, 1e-6);
}

// Fed in pieces of any size (each as large as it asks for, or larger), the stretcher gives what
// it gives for the whole input at once, and at least as much output as the input was asked for.
TEST(TimeStretcher, OutputDoesNotDependOnHowTheInputIsCut) {
    // Long enough that consumed input and output are moved out many times.
    const st::Hits in = st::hits(8.0, 0.3, 0.45, 0.25);
    for (double step : {0.5, 1.7}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const auto whole = st::stretch({in.samples}, step)[0];

        audio::TimeStretcher stretcher(1, st::rate, step);
        std::vector<float> input(std::size_t(stretcher.primingFrames()), 0.0f);
        input.insert(input.end(), in.samples.begin(), in.samples.end());
        std::vector<float> pieces;
        std::size_t fed = 0;
        const std::int64_t asks[] = {1, 700, 37, 5000, 960, 3};
        for (std::size_t i = 0; fed < input.size(); ++i) {
            const std::int64_t ask = asks[i % std::size(asks)];
            const std::int64_t before = stretcher.available();
            const std::int64_t wanted = stretcher.inputWanted(ask);
            ASSERT_GE(wanted, 1);
            const auto n = std::min<std::size_t>(std::size_t(wanted + std::int64_t(i % 3) * 11), input.size() - fed);
            const float* at = input.data() + fed;
            stretcher.process(&at, std::int64_t(n));
            fed += n;
            if (fed < input.size()) {
                ASSERT_GE(stretcher.available(), before + ask) << "piece " << i;
            }
            // Take some of it out, not always all.
            const std::int64_t take = i % 2 ? stretcher.available() : stretcher.available() / 2;
            const std::size_t was = pieces.size();
            pieces.resize(was + std::size_t(take));
            float* out = pieces.data() + was;
            stretcher.retrieve(&out, take);
        }
        ASSERT_GT(pieces.size(), std::size_t(7.0 / step * st::rate));
        ASSERT_LE(pieces.size(), whole.size());
        double worst = 0;
        for (std::size_t n = 0; n < pieces.size(); ++n)
            worst = std::max(worst, double(std::fabs(pieces[n] - whole[n])));
        EXPECT_EQ(worst, 0.0);
    }
}

// A chord keeps every note in tune at every speed: a grain's offset can line up only some of
// its partials, and what it leaves out of line must not add up from grain to grain.
TEST(TimeStretcher, KeepsEveryNoteOfAChordInTune) {
    const auto in = st::chord(4.0);
    for (double step : {0.5, 0.6, 0.75, 0.9, 1.1, 1.25, 1.5}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const auto out = st::stretch({in}, step)[0];
        const double length = 4.0 / step;
        st::expectTriadInTune(out, length * 0.3);
        // Turned partials keep their level.
        for (double hz : st::triad)
            EXPECT_NEAR(st::amplitudeAt(st::slice(out, length * 0.3, length * 0.3 + 0.5), hz, st::rate), 0.15, 0.15 * 0.05)
                << hz << " Hz";
    }
}

// Chords and drum hits together: the notes stay in tune through the hits and every hit is
// heard where the speed puts it.
TEST(TimeStretcher, AChordWithHitsStaysInTuneAndOnTime) {
    const st::Hits drums = st::hits(4.0, 0.3, 0.35, 0.0);
    auto in = st::chord(4.0);
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] += drums.samples[n];
    for (double step : {0.5, 0.75, 1.5}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const auto out = st::stretch({in}, step)[0];
        const double length = 4.0 / step;
        st::expectTriadInTune(out, length * 0.3);
        for (double t : drums.times) {
            const double place = t / step;
            const std::size_t first = stemtest::hitStart(out, std::size_t(std::llround((place - 0.02) * st::rate)),
                                                         std::size_t(std::llround((place + 0.02) * st::rate)));
            EXPECT_NEAR(double(first) / st::rate, place, 0.002) << "hit at " << t << " s";
        }
    }
}

namespace stretchertest {

// Two seconds from the middle of the chord stretched by `step` from five seconds of input.
std::vector<float> stretchedChord(const chordtuning::Chord& chord, double step) {
    const double seconds = 5.0;
    const auto out = stretch({chordtuning::render(chord, seconds, rate)}, step)[0];
    const double length = seconds / step;
    return slice(out, length / 2 - 1.0, length / 2 + 1.0);
}

} // namespace stretchertest

// The reading the chord tests rely on: an unstretched chord reads true to a hundredth of a
// cent, and one played half a cent sharp reads half a cent sharp.
TEST(TimeStretcher, ChordReadingIsTrueToAHundredthOfACent) {
    for (const chordtuning::Chord& chord : chordtuning::chords()) {
        SCOPED_TRACE(chord.name);
        const auto plain = chordtuning::render(chord, 2.0, st::rate);
        for (const auto& reading : chordtuning::readNotes(chord, plain, st::rate))
            EXPECT_NEAR(reading.cents, 0, 0.01) << "note " << reading.midi;
        // Rendered for a slower rate, it plays sharp at this one.
        const auto raised = chordtuning::render(chord, 2.0, st::rate / std::pow(2.0, 0.5 / 1200));
        for (const auto& reading : chordtuning::readNotes(chord, raised, st::rate))
            EXPECT_NEAR(reading.cents, 0.5, 0.01) << "note " << reading.midi;
    }
}

// Every note of ordinary chords (many partials per note, notes whose partials lie close)
// stays within a cent at every speed.
TEST(TimeStretcher, KeepsEveryNoteOfOrdinaryChordsWithinACent) {
    for (const chordtuning::Chord& chord : chordtuning::chords())
        for (double step : {0.5, 0.75, 1.25, 1.5}) {
            SCOPED_TRACE(testing::Message() << chord.name << ", step " << step);
            const auto readings = chordtuning::readNotes(chord, st::stretchedChord(chord, step), st::rate);
            for (const auto& reading : readings)
                EXPECT_NEAR(reading.cents, 0, 1) << "note " << reading.midi;
        }
}
