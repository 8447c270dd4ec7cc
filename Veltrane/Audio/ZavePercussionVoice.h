#pragma once

// The closed set of percussion sounds every drum and click hit plays, and a hit as the
// playback plan schedules it.

#include "Common/JsonFwd.h"

#include <QString>

#include <array>
#include <optional>

enum class ZaveDrumRole;
enum class ZaveArticulation;

enum class ZavePercussionVoice { kick, snare, hat, rack, floor, cross, openHat, ride, crash, click, accentedClick };

template <>
struct common::json::EnumTable<ZavePercussionVoice> {
    static constexpr EnumEntry<ZavePercussionVoice> entries[] = {
        {ZavePercussionVoice::kick, "kick"},       {ZavePercussionVoice::snare, "snare"},
        {ZavePercussionVoice::hat, "hat"},         {ZavePercussionVoice::rack, "rack"},
        {ZavePercussionVoice::floor, "floor"},     {ZavePercussionVoice::cross, "cross"},
        {ZavePercussionVoice::openHat, "openHat"}, {ZavePercussionVoice::ride, "ride"},
        {ZavePercussionVoice::crash, "crash"},     {ZavePercussionVoice::click, "click"},
        {ZavePercussionVoice::accentedClick, "accentedClick"},
    };
};

namespace percussionvoice {

inline constexpr std::array<ZavePercussionVoice, 11> allCases{
    ZavePercussionVoice::kick,    ZavePercussionVoice::snare, ZavePercussionVoice::hat,
    ZavePercussionVoice::rack,    ZavePercussionVoice::floor, ZavePercussionVoice::cross,
    ZavePercussionVoice::openHat, ZavePercussionVoice::ride,  ZavePercussionVoice::crash,
    ZavePercussionVoice::click,   ZavePercussionVoice::accentedClick};

QString rawValue(ZavePercussionVoice voice);
std::optional<ZavePercussionVoice> fromRawValue(const QString& raw);

inline bool isClick(ZavePercussionVoice voice) {
    return voice == ZavePercussionVoice::click || voice == ZavePercussionVoice::accentedClick;
}

// The voice a groove lane plays with an articulation, or none for a pair no drum has (a
// cross-stick on a cymbal, an open rack tom).
std::optional<ZavePercussionVoice> groove(ZaveDrumRole role, ZaveArticulation articulation) noexcept;

// The pre-rendered level a groove articulation plays at: ghost 0.38, the accents 1.18,
// everything else 1.0.
double gain(ZaveArticulation articulation) noexcept;

// The drum role a sample kit files the voice's sound under ("hatClosed" for hat, "hatOpen"
// for openHat, the raw value otherwise). The text is static: copies never allocate.
const QString& roleName(ZavePercussionVoice voice);

} // namespace percussionvoice

struct ZaveScheduledHit {
    double tick = 0; // absolute, 3840 to a whole note
    ZavePercussionVoice voice = ZavePercussionVoice::kick;
    double gain = 1; // 0.38, 0.55, 1.0 or 1.18: picks the pre-rendered level

    bool operator==(const ZaveScheduledHit&) const = default;
};
