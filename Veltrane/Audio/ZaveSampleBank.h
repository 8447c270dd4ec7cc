#pragma once

// The sampled piano (MIDI 21…108) and nylon guitar (MIDI 40…83) of the app's resources:
// the manifest checked once, guitar notes decoded together on first use, piano notes on
// demand into a cache of 16, and any MIDI note rendered from the nearest recording.
//
// A note is played from a copy converted once, off the audio thread, to the output's rate and
// to its own pitch (the recording's tuning correction applied, and a note outside the
// recordings transposed from the nearest one) by the high-quality resampler, so the voices
// read it frame for frame: no interpolation between samples, no image, no fold-back.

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
        // Cents to move the recording by so that it reads at its note (A = 440 Hz); absent: 0.
        std::optional<double> cents = std::nullopt;

        static constexpr auto jsonFields() {
            using common::json::field;
            return std::tuple{field("instrument", &Entry::instrument),
                              field("midi", &Entry::midi),
                              field("file", &Entry::file),
                              field("frames", &Entry::frames),
                              field("sampleRate", &Entry::sampleRate),
                              field("cents", &Entry::cents)};
        }
        bool operator==(const Entry& other) const { return common::json::equalFields(*this, other); }
        static Entry fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    struct Manifest {
        int version = 1;
        std::vector<Entry> entries;

        static constexpr auto jsonFields() {
            using common::json::field;
            return std::tuple{field("version", &Manifest::version),
                              field("entries", &Manifest::entries)};
        }
        bool operator==(const Manifest& other) const { return common::json::equalFields(*this, other); }
        static Manifest fromJson(const common::json::Value& v);
        common::json::Value toJson() const;
    };

    static constexpr const char* folder = "SampledInstruments";
    static constexpr int pianoCacheSize = 16;
    // Converted notes kept (of any instrument and rate), the least recently asked for going
    // first; the strummed guitar's are held by the graph that plays them instead.
    static constexpr std::size_t noteCacheSize = 24;
    // The strummed guitar's notes made at the output's rate: every chord note the harmony
    // voices (two octaves from the bass below the guitar's lowest string). Others are
    // transposed from the nearest of them as they play.
    static constexpr int strumLow = 36;
    static constexpr int strumHigh = 88;

    // The bank of the app's own resources, created on first use.
    static ZaveSampleBank& shared();

    // A bank over other resources (tests); nothing is read until the first request.
    explicit ZaveSampleBank(zavebundle::Reader resources);

    // The recording that serves the note (the note clamped to the instrument's range) and
    // its samples. Throws ZaveAudioError or the manifest's reading error.
    std::pair<int, std::shared_ptr<const ZaveKitPCM>> source(int midi, bool nylon);

    // The note at `rate` and at its own pitch (see above), made once and kept in the note
    // cache. Throws ZaveAudioError (buffer for an unusable rate) or the manifest's error.
    std::shared_ptr<const ZaveKitPCM> note(int midi, bool nylon, double rate);

    // The strummed guitar's notes strumLow…strumHigh at `rate`, made once for the last rate
    // asked for. Throws note()'s errors.
    std::map<int, std::shared_ptr<const ZaveKitPCM>> strumNotes(double rate);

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
    double correction(int root, bool nylon);
    std::shared_ptr<const ZaveKitPCM> convert(int midi, bool nylon, double rate);

    zavebundle::Reader m_resources;
    std::once_flag m_manifestOnce;
    std::optional<ManifestResult> m_manifest;
    std::once_flag m_guitarOnce;
    std::optional<GuitarResult> m_guitar;
    std::mutex m_lock; // guards the piano cache; a missing note is decoded while it is held
    std::map<int, std::shared_ptr<const ZaveKitPCM>> m_pianoCache;
    std::deque<int> m_pianoOrder;
    struct NoteKey {
        bool nylon = false;
        int midi = 0;
        double rate = 0;
        auto operator<=>(const NoteKey&) const = default;
    };
    std::mutex m_notesLock; // guards the note cache; a note is converted outside it
    std::map<NoteKey, std::shared_ptr<const ZaveKitPCM>> m_notes;
    std::deque<NoteKey> m_noteOrder;
    std::mutex m_strumLock; // held while the strummed notes are made
    double m_strumRate = 0;
    std::map<int, std::shared_ptr<const ZaveKitPCM>> m_strum;
};
