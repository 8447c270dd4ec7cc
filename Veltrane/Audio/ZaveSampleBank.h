#pragma once

// The sampled piano (MIDI 21…108) and nylon guitar (MIDI 40…83) of the app's resources:
// the manifest checked once, guitar notes decoded together on first use, piano notes on
// demand into a cache of 16, and any MIDI note rendered from the nearest recording.

#include "Common/JsonFwd.h"
#include "Veltrane/Audio/ZaveBundle.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"

#include <QString>

#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class ZaveSampleBank {
public:
    struct Entry {
        QString instrument; // "piano" or "nylon"; other instruments are carried, never used
        int midi = 0;
        QString file;       // a plain file name in the resource folder
        qint64 frames = 0;  // frames to read from the start of the file
        double sampleRate = 0;

        bool operator==(const Entry&) const = default;
        static Entry fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    struct Manifest {
        int version = 1;
        std::vector<Entry> entries;

        bool operator==(const Manifest&) const = default;
        static Manifest fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    static constexpr const char* folder = "SampledInstruments";
    static constexpr int pianoCacheSize = 16;

    // The bank of the app's own resources, created on first use.
    static ZaveSampleBank& shared();

    // A bank over other resources (tests); nothing is read until the first request.
    explicit ZaveSampleBank(zavebundle::Reader resources);

    // The recording that serves the note (the note clamped to the instrument's range) and
    // its samples. Throws ZaveAudioError or the manifest's reading error.
    std::pair<int, std::shared_ptr<const ZaveKitPCM>> source(int midi, bool nylon);

    // The note at its pitch in the format: the whole transposed recording, or `duration`
    // seconds (silence past the recording's end), with a 6 ms rise and a 25 ms fall, times
    // the gain (and 2.2 for the piano). At most one minute.
    audio::SharedAudioBuffer buffer(int midi, bool nylon, const ZaveAudioFormat& format, std::optional<double> duration, double gain);

    // Every nylon-guitar recording by its MIDI note, decoded together on first use. Throws
    // the load's error.
    const std::map<int, std::shared_ptr<const ZaveKitPCM>>& nylonNotes();

    // Piano notes in the cache, oldest insertion first.
    std::vector<int> cachedPianoNotes();

private:
    using ManifestResult = std::variant<Manifest, std::exception_ptr>;
    using GuitarResult = std::variant<std::map<int, std::shared_ptr<const ZaveKitPCM>>, std::exception_ptr>;

    const ManifestResult& manifest();
    const GuitarResult& guitarResult();
    ZaveKitPCM decode(const Entry& entry);

    zavebundle::Reader m_resources;
    std::once_flag m_manifestOnce;
    std::optional<ManifestResult> m_manifest;
    std::once_flag m_guitarOnce;
    std::optional<GuitarResult> m_guitar;
    std::mutex m_lock; // guards the piano cache; a missing note is decoded while it is held
    std::map<int, std::shared_ptr<const ZaveKitPCM>> m_pianoCache;
    std::deque<int> m_pianoOrder;
};
