// Renders every voice bank the engine plays from (the percussion bank of each built-in kit,
// the keyboard tones, the sampled piano and nylon guitar, guitar recordings), the kit
// renderer over a busy groove, and kit decoding, and reports samples of finished audio per
// second. The sampled notes' conversion to the output's rate reports its cost and its
// fidelity: the worst image or fold-back of a partial swept across a 32 kHz bank, in dB below
// the partial, for the high-quality resampler the bank uses and, for comparison, for the
// per-note linear interpolation it replaced; at the note's pitch and an octave up. The kit renderer also reports its real-time factor at 48 kHz: it runs inside the
// scheduler's render, which must reach 300× real time as a whole.

#include "BenchMain.h"
#include "BatterloCore/Audio/BuiltinKits.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Audio/ZaveKitRenderer.h"
#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZavePercussionBank.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveWoodKit.h"
#include "Common/Resampler.h"
#include "tests/support/PartialFit.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kRate = 48000;
const ZaveAudioFormat kFormat{kRate, 1};

void rate(benchmark::State& state, double samplesPerIteration) {
    state.counters["samples_per_second"] =
        benchmark::Counter(samplesPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PercussionBank(benchmark::State& state, ZaveBuiltInDrumKit kit) {
    ZavePercussionBank::make(kit, kRate); // the wood kit's one-time preparation is not the bank's cost
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto bank = ZavePercussionBank::make(kit, kRate);
        samples = 0;
        for (const auto& [voice, levels] : bank.values)
            for (const auto& [gain, buffer] : levels)
                samples += double(buffer->frameLength());
        benchmark::DoNotOptimize(bank.values.size());
    }
    rate(state, samples);
}

void BM_KeyboardTone(benchmark::State& state, ZaveKeyboardTone tone) {
    for (int midi = 60; midi <= 72; ++midi) // the piano's notes decoded before timing starts
        ZavePCMVoices::keyboard(midi, kFormat, tone);
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        samples = 0;
        // An octave around middle C, as the playable keyboard prepares it.
        for (int midi = 60; midi <= 72; ++midi) {
            const auto key = ZavePCMVoices::keyboard(midi, kFormat, tone);
            samples += double(key.attack->frameLength()) + (key.loop ? double(key.loop->frameLength()) : 0);
            benchmark::DoNotOptimize(key.attack.get());
        }
    }
    rate(state, samples);
}

void BM_SampledInstrument(benchmark::State& state, bool nylon) {
    auto& bank = ZaveSampleBank::shared();
    const int low = nylon ? 40 : 48, high = nylon ? 83 : 63; // the piano within its 16-note cache
    for (int midi = low; midi <= high; ++midi)
        bank.source(midi, nylon);
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        samples = 0;
        for (int midi = low; midi <= high; ++midi) {
            const auto note = bank.buffer(midi + 1, nylon, kFormat, std::nullopt, 0.5);
            samples += double(note->frameLength());
            benchmark::DoNotOptimize(note.get());
        }
    }
    rate(state, samples);
}

// One recording converted to 48 kHz at a corrected pitch: what a note the cache does not hold
// costs, off the audio thread.
void BM_NoteConversion(benchmark::State& state, bool nylon) {
    const auto recording = ZaveSampleBank::shared().source(nylon ? 52 : 60, nylon).second;
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto note = common::Resampler::convertWhole(recording->samples,
                                                          recording->sampleRate * std::pow(2.0, -5.0 / 1200), kRate);
        samples = double(note.size());
        benchmark::DoNotOptimize(note.data());
    }
    rate(state, samples);
}

// The way sampled notes were played before: linear interpolation at the note's step.
std::vector<float> linearlyInterpolated(const std::vector<float>& s, double step) {
    std::vector<float> out(std::size_t(std::ceil(double(s.size()) / step)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double p = step * double(i);
        const auto j = std::size_t(p);
        const float f = float(p - double(j));
        out[i] = (1 - f) * s[j] + f * s[std::min(j + 1, s.size() - 1)];
    }
    return out;
}

void BM_ConversionFidelity(benchmark::State& state) {
    constexpr double kBank = 32000;
    // Worst over the sweep of (what is not the partial) ÷ partial, in dB; for a partial an
    // octave up past the output's band, all of it counts.
    double worst[2][2] = {{-300, -300}, {-300, -300}}; // [resampler, linear][pitch, octave up]
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        for (double hz = 500; hz < kBank / 2; hz += 500) {
            std::vector<float> recording(16000);
            for (std::size_t i = 0; i < recording.size(); ++i)
                recording[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / kBank));
            for (int octave = 0; octave < 2; ++octave) {
                const double shift = octave ? 2 : 1;
                const double heard = hz * shift;
                const std::vector<float> outs[2] = {
                    common::Resampler::convertWhole(recording, kBank * shift, kRate),
                    linearlyInterpolated(recording, kBank * shift / kRate)};
                for (int way = 0; way < 2; ++way) {
                    const auto& out = outs[way];
                    const auto fit = testsupport::fitPartial(out, kRate, heard, 1000, out.size() - 2000);
                    const double level = 0.5 / std::sqrt(2.0);
                    const double unwanted = heard < kRate / 2 ? fit.rest : std::hypot(fit.partial, fit.rest);
                    if (heard < 0.9 * kRate / 2 || heard > kRate / 2)
                        worst[way][octave] = std::max(worst[way][octave], testsupport::decibels(unwanted / level));
                }
            }
        }
    }
    state.counters["resampler_worst_dB"] = worst[0][0];
    state.counters["resampler_octave_up_worst_dB"] = worst[0][1];
    state.counters["linear_worst_dB"] = worst[1][0];
    state.counters["linear_octave_up_worst_dB"] = worst[1][1];
    const auto strum = ZaveSampleBank::shared().strumNotes(kRate);
    double bytes = 0;
    for (const auto& [midi, note] : strum)
        bytes += double(note->samples.size() * sizeof(float));
    state.counters["strum_notes_MB_48k"] = bytes / 1e6;
}

void BM_GuitarRecording(benchmark::State& state) {
    const ZaveKitPCM recording{std::vector<float>(44100 * 3, 0.25f), 44100};
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto buffer = ZavePCMVoices::guitar(recording, kFormat);
        samples = double(buffer->frameLength());
        benchmark::DoNotOptimize(buffer.get());
    }
    rate(state, samples);
}

// Sixteenths of kick, hats and snare at 120 bpm with the click, from the wood kit's samples
// and the warm kit's bank, rendered in 256-frame blocks.
void BM_KitRenderer(benchmark::State& state) {
    const auto bank = ZavePercussionBank::make(ZaveBuiltInDrumKit::warm, kRate);
    const auto kit = ZaveWoodKit::prepared();
    const ZaveTransport clock{{{0, 0, 120}}};
    std::vector<ZaveScheduledHit> hits;
    for (int step = 0; step < 16 * 60; ++step) { // one minute
        const double tick = step * 240.0;
        hits.push_back({tick, step % 8 == 6 ? ZavePercussionVoice::openHat : ZavePercussionVoice::hat, 0.55});
        if (step % 8 == 0)
            hits.push_back({tick, ZavePercussionVoice::kick, 1.18});
        if (step % 8 == 4)
            hits.push_back({tick, ZavePercussionVoice::snare, 1.0});
        if (step % 4 == 0)
            hits.push_back({tick, step % 16 ? ZavePercussionVoice::click : ZavePercussionVoice::accentedClick, 1.0});
    }
    const qint64 frames = qint64(60 * kRate);
    std::vector<float> block(256);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        ZaveKitRenderer drums, clicks;
        drums.enqueue(hits, clock, 0, kRate, false);
        clicks.enqueue(hits, clock, 0, kRate, true);
        for (qint64 first = 0; first < frames; first += 256) {
            drums.render(kit, first, block, kRate, bank.values);
            clicks.render(nullptr, first, block, kRate, bank.values);
        }
        benchmark::DoNotOptimize(block.data());
    }
    rate(state, double(frames));
    state.counters["realtime_factor"] =
        benchmark::Counter(double(frames) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

// An imported kit: the wood kit's own sample files decoded, mixed down and shaped per role.
void BM_KitDecode(benchmark::State& state) {
    const auto portable = batterlo::BuiltinKits::make(QStringLiteral("wood"));
    QTemporaryDir dir;
    ZaveKitPayload payload;
    payload.kit.name = portable.name;
    payload.kit.mapping = portable.mapping;
    payload.variation = portable.variationMode;
    QStringList urls;
    for (size_t i = 0; i < portable.assets.size(); ++i) {
        QFile f(dir.filePath(QStringLiteral("sample-%1.wav").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(portable.assets[i].data);
        urls << f.fileName();
        payload.samples.push_back(portable.assets[i].data);
    }
    payload.shapes[QStringLiteral("snare")] = ZaveKitShape{0.8, 2, 1, 0.3, 0.2, 0.1, 0.3};
    double samples = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto kit = kitdecoding::decode(payload, urls, QUuid());
        samples = 0;
        for (const auto& [role, variants] : kit.roles)
            for (const auto& pcm : variants)
                samples += double(pcm.samples.size());
        benchmark::DoNotOptimize(kit.roles.size());
    }
    rate(state, samples);
}

} // namespace

BENCHMARK_CAPTURE(BM_PercussionBank, dry, ZaveBuiltInDrumKit::dry)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, warm, ZaveBuiltInDrumKit::warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, synth, ZaveBuiltInDrumKit::synth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, wood, ZaveBuiltInDrumKit::wood)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, studio, ZaveBuiltInDrumKit::studio)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, analog808, ZaveBuiltInDrumKit::analog808)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, rhythm78, ZaveBuiltInDrumKit::rhythm78)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PercussionBank, earlyDigital, ZaveBuiltInDrumKit::earlyDigital)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyboardTone, warmPiano, ZaveKeyboardTone::warmPiano)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyboardTone, electricPiano, ZaveKeyboardTone::electricPiano)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampledInstrument, piano, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampledInstrument, nylon, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NoteConversion, piano, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NoteConversion, nylon, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionFidelity)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuitarRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
