#pragma once

// Small builders shared by the audio-library tests.

#include "Common/Dates.h"
#include "Common/UuidText.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "Veltrane/Session/ZaveStoreError.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace fixtures {

namespace cj = common::json;

inline QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

inline QDateTime at(const char* iso) { return *common::dates::parseISO8601(QString::fromUtf8(iso)); }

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

// The reason of the ZaveStoreError::invalidDocument thrown by f, or none when it succeeds.
inline std::optional<QString> failure(const std::function<void()>& f) {
    try {
        f();
        return std::nullopt;
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        return e.reason();
    }
}

template <class T>
T roundTrip(const T& value) {
    return cj::decode<T>(cj::parse(cj::write(cj::encode(value))));
}

inline std::optional<QString> reason(const char* text) { return QString::fromUtf8(text); }
inline const std::optional<QString> valid = std::nullopt;

} // namespace fixtures
