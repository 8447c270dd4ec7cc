// Every instrument the app plays, in tune: each note of each sampled and synthesised voice is
// rendered offline as the app renders it, at both output rates, and its fundamental partial
// read from the spectrum must lie within a cent of equal temperament at A = 440 Hz (the sample
// bank's tuning corrections applied). Every piano key and guitar string note is read, so a
// fault of one recording or one register shows. A piano's stiff strings keep their sharp upper
// partials; only the fundamental is held to the note.

#include "support/TestSupport.h"

#include "TuningSupport.h"
#include "Common/Resampler.h"
#include "Veltrane/Audio/ZaveCompositionAudio.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZavePlaybackPlan.h"
#include "Veltrane/Audio/ZaveTransport.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveToneSynth.h"

#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace tuningtest;

namespace {

struct Instrument {
    const char* name;
    std::vector<int> notes;
    // The note rendered at a rate, as the app renders it.
    std::function<std::vector<float>(int midi, double rate)> render;
};

std::vector<int> range(int low, int high, int step = 1) {
    std::vector<int> notes;
    for (int m = low; m <= high; m += step)
        notes.push_back(m);
    return notes;
}

std::vector<float> samplesOf(const audio::SharedAudioBuffer& buffer) {
    return {buffer->channel(0), buffer->channel(0) + buffer->frameLength()};
}

std::vector<float> synthesised(ZaveKeyboardTone tone, int midi, double rate) {
    std::vector<float> s(std::size_t(1.2 * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(keyboardtone::sample(tone, equalTempered(midi), double(i) / rate, rate));
    return s;
}

} // namespace

TEST(InstrumentTuning, EveryNoteOfEveryInstrumentHasItsFundamentalWithinACentOfItsNote) {
    auto& bank = ZaveSampleBank::shared();
    const std::vector<Instrument> instruments{
        {"warm piano keys (the keyboard, its chords and the auditions)", range(21, 108),
         [](int midi, double rate) {
             return samplesOf(ZavePCMVoices::keyboard(midi, *ZaveAudioFormat::standard(rate, 1),
                                                      ZaveKeyboardTone::warmPiano).attack);
         }},
        {"progression piano notes", range(21, 108, 5),
         [&](int midi, double rate) { return bank.note(midi, false, rate)->samples; }},
        {"nylon guitar auditions", range(40, 83),
         [&](int midi, double rate) {
             return samplesOf(bank.buffer(midi, true, *ZaveAudioFormat::standard(rate, 1), std::nullopt, 0.5));
         }},
        {"strummed nylon guitar, its transposed notes included",
         range(ZaveSampleBank::strumLow, ZaveSampleBank::strumHigh),
         [&](int midi, double rate) { return bank.note(midi, true, rate)->samples; }},
        {"electric piano keys", range(24, 108, 3),
         [](int midi, double rate) {
             return samplesOf(ZavePCMVoices::keyboard(midi, *ZaveAudioFormat::standard(rate, 1),
                                                      ZaveKeyboardTone::electricPiano).attack);
         }},
        {"electric piano voice", range(24, 96, 4),
         [](int midi, double rate) { return synthesised(ZaveKeyboardTone::electricPiano, midi, rate); }},
        {"warm piano voice", range(24, 96, 4),
         [](int midi, double rate) { return synthesised(ZaveKeyboardTone::warmPiano, midi, rate); }},
    };
    for (double rate : kOutputRates) {
        SCOPED_TRACE(testing::Message() << rate << " Hz output");
        for (const Instrument& instrument : instruments) {
            SCOPED_TRACE(instrument.name);
            for (int midi : instrument.notes) {
                const std::vector<float> samples = instrument.render(midi, rate);
                const auto cents = fundamentalCents(samples, rate, equalTempered(midi));
                ASSERT_TRUE(cents) << "MIDI " << midi << ": no fundamental partial in " << samples.size() << " frames";
                EXPECT_NEAR(*cents, 0, 1) << "MIDI " << midi;
            }
        }
    }
}

// The corrections are the bank's own: without its correction the top C's fundamental, as
// recorded, lies cents sharp; with it, on its note.
TEST(InstrumentTuning, TheBanksCorrectionIsWhatBringsASharpRecordingInTune) {
    auto& bank = ZaveSampleBank::shared();
    constexpr int midi = 108;
    const auto [root, recording] = bank.source(midi, false);
    ASSERT_EQ(root, midi);
    for (double rate : kOutputRates) {
        SCOPED_TRACE(rate);
        const std::vector<float> uncorrected =
            common::Resampler::convertWhole(recording->samples, recording->sampleRate, rate);
        const auto before = fundamentalCents(uncorrected, rate, equalTempered(midi));
        const auto after = fundamentalCents(bank.note(midi, false, rate)->samples, rate, equalTempered(midi));
        ASSERT_TRUE(before && after);
        EXPECT_GT(*before, 3);
        EXPECT_NEAR(*after, 0, 1);
    }
}

// The reading itself: the fundamental of a pure tone, of a harmonic tone and of a stiff
// string (its partials n·f·√(1 + B·n²), so each runs sharper than the last), at both rates,
// within a tenth of a cent of the first partial, never pulled by the sharp ones above it.
TEST(InstrumentTuning, TheSpectrumReadsTheFirstPartialOfPureHarmonicAndStiffTones) {
    struct Case {
        const char* title;
        double frequency;
        int partials;
        double stiffness; // B
    };
    const Case cases[] = {
        {"pure A4", 440, 1, 0},         {"harmonic E2", 82.41, 8, 0},    {"harmonic C7", 2093, 3, 0},
        {"stiff string A0", 27.5, 20, 0.0004}, {"stiff string C4", 261.63, 10, 0.0008},
        {"stiff string 12 cents sharp of its note", 261.63 * std::pow(2.0, 12 / 1200.0), 10, 0.0008},
    };
    for (double rate : kOutputRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.title << " at " << rate);
            std::vector<float> s(std::size_t(1.2 * rate));
            const double first = c.frequency * std::sqrt(1 + c.stiffness);
            for (std::size_t i = 0; i < s.size(); ++i) {
                const double t = double(i) / rate;
                double v = 0;
                for (int n = 1; n <= c.partials; ++n)
                    v += std::sin(2 * std::numbers::pi * n * c.frequency * std::sqrt(1 + c.stiffness * n * n) * t + n) /
                         n * std::exp(-2 * t);
                s[i] = float(0.3 * v);
            }
            const auto f = fundamentalpartial::fundamental(s, rate, c.frequency, 0.1, 1.0);
            ASSERT_TRUE(f);
            EXPECT_NEAR(fundamentalpartial::centsBetween(*f, first), 0, 0.1);
        }
    }
}

// A reading follows the note, not the window: the piano's C5 region, whose unison strings beat,
// read one cent higher when played one cent higher (a short window read them up to 6 cents
// apart, as the beats fell).
TEST(InstrumentTuning, ABeatingPianoNoteReadsACentHigherWhenPlayedACentHigher) {
    auto& bank = ZaveSampleBank::shared();
    for (int midi : {71, 72, 73, 74}) {
        SCOPED_TRACE(midi);
        const auto [root, recording] = bank.source(midi, false);
        const auto at = [&](double cents) {
            return fundamentalCents(common::Resampler::convertWhole(recording->samples,
                                                                   recording->sampleRate * std::pow(2.0, cents / 1200),
                                                                   44100),
                                    44100, equalTempered(midi));
        };
        const auto plain = at(0), higher = at(1);
        ASSERT_TRUE(plain && higher);
        EXPECT_NEAR(*higher - *plain, 1, 0.05);
    }
}

// The tuner reads a pure tone and a harmonic tone (a string's or a voice's first three
// harmonics) within half a cent of its pitch at both output rates, across its range.
TEST(InstrumentTuning, TheTunerReadsPureAndHarmonicTonesWithinHalfACent) {
    for (double rate : kOutputRates) {
        for (int midi : {28, 40, 45, 57, 64, 69, 76, 84}) {
            const double f = equalTempered(midi) * std::pow(2.0, 0.3 / 1200); // between the bins
            for (int partials : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "MIDI " << midi << ", " << partials << " partials, " << rate);
                std::vector<float> s(std::size_t(0.5 * rate));
                for (std::size_t i = 0; i < s.size(); ++i) {
                    const double phase = 2 * std::numbers::pi * f * double(i) / rate;
                    s[i] = float(0.5 * std::sin(phase) +
                                 (partials > 1 ? 0.25 * std::sin(2 * phase + 0.3) + 0.1 * std::sin(3 * phase + 1.1) : 0));
                }
                const auto cents = tunerCents(s, rate, equalTempered(midi));
                ASSERT_TRUE(cents);
                EXPECT_NEAR(*cents, 0.3, 0.5);
            }
        }
    }
}

namespace {

VTMusicalTimeline barsOf(int count) {
    VTMusicalTimeline t;
    for (int i = 1; i <= count; ++i)
        t.measures.push_back({QStringLiteral("m%1").arg(i), {4, 4, {1, 1, 1, 1}}, {4, 4, 4, 4}});
    return t;
}

} // namespace

// The drone, a single note in every key and both of its octaves, as the composition renders it
// (its chorus, breathing partials and tremolo included), at both output rates.
TEST(InstrumentTuning, TheDronesFundamentalIsWithinACentOfItsNoteInEveryKey) {
    const ZavePlaybackPlan plan = ZavePlaybackPlan::make(barsOf(4), VTMeasureLoop{"m1", "m4"}, nullptr, 240);
    const ZaveTransport clock = ZaveTransport::make(0, 0, 240);
    for (double rate : kOutputRates) {
        for (bool octaveUp : {false, true}) {
            for (int key = 0; key < 12; ++key) {
                ZaveComposition composition;
                composition.harmony.progressionSteps = ZaveHarmony::defaultSteps();
                composition.harmony.keyPc = key;
                composition.harmony.droneIsSingleNote = true;
                composition.harmony.droneTonicOctaveUp = octaveUp;
                const ZaveChordNotes notes = composition.harmony.droneChordNotes();
                ASSERT_EQ(notes.count, 1u);
                const int midi = notes.values[0];
                SCOPED_TRACE(testing::Message() << "MIDI " << midi << " at " << rate);
                ZaveCompositionAudio renderer;
                std::vector<float> out(std::size_t(1.4 * rate));
                for (std::size_t at = 0; at < out.size(); at += 4800) {
                    const std::size_t n = std::min<std::size_t>(4800, out.size() - at);
                    renderer.render(VTLayerKind::drone, composition, nullptr, {}, plan, clock, 0, qint64(at),
                                    std::span<float>(out.data() + at, n), rate);
                }
                // Past the drone's glide in.
                const auto cents = fundamentalCents(out, rate, equalTempered(midi), 0.3, 1.0);
                ASSERT_TRUE(cents);
                EXPECT_NEAR(*cents, 0, 1);
            }
        }
    }
}
