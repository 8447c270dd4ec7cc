/*
 * Builds valid assets, items and regions from small numbers, so that a test states only what it
 * changes, and brings the shared test helpers into one namespace. roundTrip() is the common JSON
 * check.
 */
#pragma once

// Small builders shared by the audio-library tests.

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "support/TestSupport.h"

#include <optional>

namespace fixtures {

namespace cj = common::json;

using testsupport::at;
using testsupport::failure;
using testsupport::reason;
using testsupport::uuid;
using testsupport::valid;

inline ZaveAsset asset(const QUuid& id, ZaveAssetKind kind = ZaveAssetKind::audio, const char* extension = "wav") {
    return {id, kind, QStringLiteral("song.wav"), QString::fromUtf8(extension), 1000, at("2026-01-01T00:00:00Z")};
}

// A 60-second stereo item at 44100 Hz.
inline ZaveAudioItem item(int id, int assetID, std::optional<ZaveAudioInfo> info = ZaveAudioInfo{44100, 2'646'000, 2}) {
    ZaveAudioItem i;
    i.id = uuid(id);
    i.assetID = uuid(assetID);
    i.title = QStringLiteral("Song");
    i.info = info;
    return i;
}

inline ZaveAudioRegion region(int id, double start, double end) {
    return {uuid(id), QStringLiteral("Region"), start, end, std::nullopt};
}

template <class T>
T roundTrip(const T& value) {
    // Goes through the written text and back, not just the value tree, so losses in writing or
    // parsing numbers and strings show up too.
    return cj::decode<T>(cj::parse(cj::write(cj::encode(value))));
}

} // namespace fixtures
