// Writes each sampled note's tuning correction into the sampled instruments' manifest: the
// cents that bring the recording's fundamental partial, read from the spectrum of the file
// itself (FundamentalPartial.h), to its equal-tempered pitch at A = 440 Hz. A note whose
// fundamental is already within a cent gets none. Everything else in the manifest stays.
//
// Run by hand after the recordings change; the manifest it writes is committed:
//
//     build-tests/tools/tune-sampled-instruments/tune-sampled-instruments [RESOURCES_FOLDER]
//
// RESOURCES_FOLDER defaults to the source tree's Veltrane/Resources. It prints, per note, the
// fundamental as recorded and the correction written.

#include "FundamentalPartial.h"

#include "Veltrane/Audio/ZaveBundle.h"
#include "Veltrane/Audio/ZaveSampleBank.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <cstdio>
#include <exception>

namespace {

// The stretch read: past the attack, up to three seconds of the ringing note.
constexpr double kFrom = 0.1;
constexpr double kSeconds = 3.0;
constexpr double kTolerance = 1.0; // cents left uncorrected

int run(const QString& resources) {
    const QString path = resources + QStringLiteral("/") + QLatin1String(ZaveSampleBank::folder) +
                         QStringLiteral("/manifest.json");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    nlohmann::json manifest = nlohmann::json::parse(in.readAll().toStdString());
    in.close();

    ZaveSampleBank bank(zavebundle::folder(resources));
    // Per instrument, the farthest fundamental with the corrections found, with those written
    // and as recorded.
    std::map<std::string, std::array<double, 3>> worst;
    int corrected = 0;
    for (nlohmann::json& entry : manifest.at("entries")) {
        const std::string instrument = entry.at("instrument").get<std::string>();
        if (instrument != "piano" && instrument != "nylon")
            continue;
        const int midi = entry.at("midi").get<int>();
        const auto [root, pcm] = bank.source(midi, instrument == "nylon");
        const double nominal = fundamentalpartial::equalTempered(midi);
        bool fromUpper = false;
        const auto found =
            fundamentalpartial::fundamental(pcm->samples, pcm->sampleRate, nominal, kFrom, kSeconds, &fromUpper);
        if (root != midi || !found) {
            std::fprintf(stderr, "%s %d: no fundamental partial found\n", instrument.c_str(), midi);
            return 1;
        }
        const double cents = fundamentalpartial::centsBetween(*found, nominal);
        const double before = cents + entry.value("cents", 0.0);
        entry.erase("cents");
        if (std::fabs(cents) >= kTolerance) {
            entry["cents"] = std::round(-cents * 100) / 100;
            ++corrected;
        }
        const double after = cents + entry.value("cents", 0.0);
        auto& w = worst[instrument];
        w = {std::max(w[0], std::fabs(before)), std::max(w[1], std::fabs(after)), std::max(w[2], std::fabs(cents))};
        std::printf("%s %3d  recorded %+7.2f cents  was %+7.2f  correction %+7.2f  now %+5.2f%s\n", instrument.c_str(),
                    midi, cents, before, entry.value("cents", 0.0), after,
                    fromUpper ? "  (first partial faint: from the second and third)" : "");
    }

    QSaveFile out(path);
    const std::string text = manifest.dump(1) + "\n";
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d notes corrected\n", corrected);
    for (const auto& [instrument, w] : worst)
        std::printf("%s: farthest fundamental %.2f cents off with the corrections found, %.2f with those written, "
                    "%.2f as recorded\n",
                    instrument.c_str(), w[0], w[1], w[2]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString resources =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELTRANE_SOURCE_ROOT "/Veltrane/Resources");
    try {
        return run(resources);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
