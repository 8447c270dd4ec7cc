#pragma once

// The cached peak waveform of one stored audio file, and the slice proposed around a
// pointed time from it.

#include "Common/JsonFwd.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QUuid>

#include <optional>
#include <vector>

struct ZaveWaveform {
    static constexpr qint64 currentVersion = 1;
    static constexpr std::size_t maximumPeaks = 2048;

    qint64 version = currentVersion;
    QUuid assetID;
    qint64 byteCount = 0; // the asset's size when the peaks were computed
    ZaveAudioInfo info;
    std::vector<float> peaks; // loudness 0…1, min(frameCount, 2048) of them
    // Set by a decode whose file broke off before its end: the facts and peaks are of what
    // decodes. Not kept with the peaks.
    bool endsEarly = false;

    bool operator==(const ZaveWaveform&) const = default;

    // Whether the record may stand for the asset's file as it is now.
    bool matches(const ZaveAsset& asset) const;

    static ZaveWaveform fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

namespace ZaveAudioSlicing {

// A slice named "Slice" around the pointed time: from just before the loudest attack near
// it to where the sound has died away, at least 0.1 s and inside the recording. Nothing
// for a non-finite time or length, or a recording shorter than 0.1 s.
std::optional<ZaveAudioRegion> propose(double near, double duration, const std::optional<ZaveWaveform>& waveform);

} // namespace ZaveAudioSlicing
