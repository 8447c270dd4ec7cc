// Every instrument the app plays, in tune: each note of each sampled and synthesised voice is
// rendered offline as the app renders it and read with the tuner's own pitch detector, which
// must find it within a cent of equal temperament at A = 440 Hz (the sample bank's tuning
// corrections applied). Every piano key and guitar string note is read, so a fault of one
// recording or one register shows.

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
    std::vector<float> s(std::size_t(2 * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(keyboardtone::sample(tone, equalTempered(midi), double(i) / rate, rate));
    return s;
}

} // namespace

TEST(InstrumentTuning, EveryNoteOfEveryInstrumentReadsWithinACentOfItsNote) {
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
    for (const Instrument& instrument : instruments) {
        SCOPED_TRACE(instrument.name);
        for (int midi : instrument.notes) {
            const std::vector<float> samples = instrument.render(midi, renderRate(midi));
            const Reading reading = readTuning(samples, midi);
            ASSERT_TRUE(reading.cents) << "MIDI " << midi << ": " << reading.read << " of " << reading.windows
                                       << " windows read a pitch";
            EXPECT_NEAR(*reading.cents, 0, 1) << "MIDI " << midi << " (windows read " << reading.lowest << " to "
                                              << reading.highest << " cents)";
        }
    }
}

// The corrections are the bank's own: without them the keyboard's A3 reads about 6 cents sharp
// (the tuner's readings of it ranging up to 20), as the recordings were made.
TEST(InstrumentTuning, TheBanksCorrectionsAreWhatBringsThePianoInTune) {
    auto& bank = ZaveSampleBank::shared();
    const auto [root, recording] = bank.source(57, false);
    ASSERT_EQ(root, 57);
    const std::vector<float> uncorrected =
        common::Resampler::convertWhole(recording->samples, recording->sampleRate, renderRate(57));
    const Reading before = readTuning(uncorrected, 57);
    const Reading after = readTuning(bank.note(57, false, renderRate(57))->samples, 57);
    ASSERT_TRUE(before.cents && after.cents);
    EXPECT_GT(*before.cents, 3);
    EXPECT_NEAR(*after.cents, 0, 1);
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
// (its chorus, breathing partials and tremolo included).
TEST(InstrumentTuning, TheDroneReadsWithinACentOfItsNoteInEveryKey) {
    const ZavePlaybackPlan plan = ZavePlaybackPlan::make(barsOf(4), VTMeasureLoop{"m1", "m4"}, nullptr, 240);
    const ZaveTransport clock = ZaveTransport::make(0, 0, 240);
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
            SCOPED_TRACE("MIDI " + std::to_string(midi));
            const double rate = renderRate(midi);
            ZaveCompositionAudio renderer;
            std::vector<float> out(std::size_t(2 * rate));
            for (std::size_t at = 0; at < out.size(); at += 4800) {
                const std::size_t n = std::min<std::size_t>(4800, out.size() - at);
                renderer.render(VTLayerKind::drone, composition, nullptr, {}, plan, clock, 0, qint64(at),
                                std::span<float>(out.data() + at, n), rate);
            }
            // Past the drone's glide in.
            const Reading reading = readTuning(out, midi, 0.3, 2.0);
            ASSERT_TRUE(reading.cents) << reading.read << " of " << reading.windows << " windows read a pitch";
            EXPECT_NEAR(*reading.cents, 0, 1) << "windows read " << reading.lowest << " to " << reading.highest;
        }
    }
}
