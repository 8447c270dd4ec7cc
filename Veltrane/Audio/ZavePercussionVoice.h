#pragma once

// The percussion voices a playback plan's hits name; a built-in kit's percussion bank holds one
// rendered buffer per voice and loudness.

#include "Common/Json.h"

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
