// Onset detection on a seeded set of synthetic drum loops, played and recorded: how many
// seconds of audio the detectors analyse per second, and precision, recall and F1 at ±30 ms
// (kicks counted apart). `bench_onsets --write-set DIR [recorded]` writes one take of the
// set as WAV files with their expected onsets instead, for the comparison script
// onsets-vs-aubio.sh.

#include "BenchMain.h"
#include "tests/BatterloOnsets/OnsetLoops.h"

#include "BatterloCore/Onsets/EventDetector.h"
#include "BatterloCore/Onsets/PreviousEventDetector.h"
#include "BatterloCore/Onsets/SpectralOnsets.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Measures onset detectors on generated drum loops, for speed through the benchmarks and for
// accuracy through a printed table. Both draw on the same two cached sets, played and recorded,
// made from one seed, so results can be compared between runs. A normal run prints the accuracy
// table first and then times the detectors on the played set. With --write-set the program exports
// one set to files and exits without measuring.
constexpr std::uint64_t kSeed = 20240611;
constexpr int kLoops = 40;
// In seconds, like the onset times it is compared with; the report multiplies by 1000 to print
// milliseconds.
constexpr double kTolerance = 0.030;

using onsetloops::Take;

// The first call generates both sets, whichever take is asked for, and later calls return
// references to the same vectors, which live until the program ends.
const std::vector<onsetloops::Loop>& loopSet(Take take = Take::played) {
    static const auto played = onsetloops::makeSet(kSeed, kLoops, Take::played);
    static const auto recorded = onsetloops::makeSet(kSeed, kLoops, Take::recorded);
    return take == Take::played ? played : recorded;
}

double audioSeconds() {
    double total = 0;
    for (const auto& l : loopSet())
        total += l.audio.duration();
    return total;
}

std::vector<double> onsetTimes(const std::vector<batterlo::HitCandidate>& hits) {
    std::vector<double> out;
    for (const auto& h : hits)
        out.push_back(h.onset);
    return out;
}

// One iteration runs the detector over the whole set, not over one loop, so the time shown is for
// all 40 loops.
template <class Detect>
void detectSet(benchmark::State& state, Detect detect) {
    // Taken before timing starts, which also forces the sets to be generated here and not inside
    // the first timed iteration.
    const double seconds = audioSeconds();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        for (const auto& loop : loopSet())
            benchmark::DoNotOptimize(detect(loop.audio));
    // The library multiplies this value by the iteration count and divides by the elapsed time. If
    // the set held 80 s of audio and one pass took 0.04 s, the counter would show 2000.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void currentDetector(benchmark::State& state) {
    detectSet(state, [](const batterlo::SourceAudio& a) { return batterlo::EventDetector::detect(a, 0.5); });
}
BENCHMARK(currentDetector)->Unit(benchmark::kMillisecond);

void previousDetector(benchmark::State& state) {
    detectSet(state, [](const batterlo::SourceAudio& a) { return batterlo::PreviousEventDetector::detect(a); });
}
BENCHMARK(previousDetector)->Unit(benchmark::kMillisecond);

// Times the spectral stage by itself at the same sensitivity as currentDetector, so the two times
// can be set side by side.
void spectralFramesOnly(benchmark::State& state) {
    detectSet(state, [](const batterlo::SourceAudio& a) { return batterlo::SpectralOnsets::frames(a, 0.5); });
}
BENCHMARK(spectralFramesOnly)->Unit(benchmark::kMillisecond);

// Adds up the scores of all loops and reads precision, recall and F1 from the sum, instead of
// averaging a ratio per loop. detect must return onset times in seconds.
template <class Detect>
void report(Take take, const char* name, Detect detect) {
    onsetloops::Score total;
    for (const auto& loop : loopSet(take))
        total += onsetloops::score(loop.truth, detect(loop.audio), kTolerance);
    std::printf("%-28s P %.4f  R %.4f  F1 %.4f  kicks %d/%d  (TP %d FP %d FN %d)\n", name, total.precision(),
                total.recall(), total.f1(), total.kicksFound, total.kicks, total.truePositives, total.falsePositives,
                total.falseNegatives);
}

void reportAccuracy() {
    // Printed with an explicit length, so the version text need not end in a null; the cast is
    // there because %.*s takes an int.
    std::printf("current detector: %.*s\n", int(batterlo::EventDetector::version.size()),
                batterlo::EventDetector::version.data());
    for (const Take take : {Take::played, Take::recorded}) {
        std::printf("Onset accuracy at ±%.0f ms on %d generated loops, %s (seed %llu, %.1f s of audio):\n",
                    kTolerance * 1000, kLoops,
                    take == Take::played ? "played" : "recorded: 0 to -18 dB over -66 to -48 dBFS noise, some DC",
                    static_cast<unsigned long long>(kSeed), audioSeconds());
        for (const double sensitivity : {0.0, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 1.0}) {
            // Cuts the six decimals of to_string to two: 0.85 becomes "0.850000" and then "0.85".
            const std::string name = "current, sensitivity " + std::to_string(sensitivity).substr(0, 4);
            // Capturing by reference works because report calls the detector before it returns.
            report(take, name.c_str(), [&](const batterlo::SourceAudio& a) {
                return onsetTimes(batterlo::EventDetector::detect(a, sensitivity));
            });
        }
        report(take, "previous",
               [](const batterlo::SourceAudio& a) { return onsetTimes(batterlo::PreviousEventDetector::detect(a)); });
        report(take, "spectral frames, 0.5", [](const batterlo::SourceAudio& a) {
            std::vector<double> out;
            // No result counts as no onsets, so the loop's true onsets are scored as missed.
            // value_or returns a vector of its own, which stays alive for the whole loop.
            for (const auto s : batterlo::SpectralOnsets::frames(a, 0.5).value_or(std::vector<std::int64_t>{}))
                out.push_back(double(s) / a.sampleRate);
            return out;
        });
    }
    // Pushes the table out before the benchmarks print, even when stdout is a pipe and buffered.
    std::fflush(stdout);
}

// One WAV and one text file of expected onset times (and whether a kick sounds) per loop.
int writeSet(const char* folder, Take take) {
    // Creates missing parent folders too. A failure here shows up below, when the first file
    // cannot be opened.
    QDir().mkpath(QString::fromUtf8(folder));
    for (const auto& loop : loopSet(take)) {
        const QString base = QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromStdString(loop.name);
        QFile wav(base + QStringLiteral(".wav"));
        QFile truth(base + QStringLiteral(".txt"));
        // Stops at the first file that cannot be opened; loops already written stay in the folder.
        if (!wav.open(QIODevice::WriteOnly) || !truth.open(QIODevice::WriteOnly))
            return 1;
        wav.write(loop.audio.wav());
        // One line per onset, the time in seconds with six decimals and then the marker, such as
        // "0.500000 kick" or "0.750000 -".
        for (const auto& o : loop.truth)
            truth.write(QByteArray::number(o.time, 'f', 6) + (o.hasKick() ? " kick\n" : " -\n"));
    }
    std::printf("wrote %zu loops to %s\n", loopSet(take).size(), folder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, as it does not know this flag. With
    // --write-set but no folder the test fails, the report runs, and the flag is then refused as
    // unrecognized below.
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write-set") == 0)
        return writeSet(argv[2], argc == 4 && std::strcmp(argv[3], "recorded") == 0 ? Take::recorded : Take::played);
    reportAccuracy();
    benchmark::Initialize(&argc, argv);
    // Has to follow Initialize, which removes the flags it knows; whatever is left over is an
    // error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
