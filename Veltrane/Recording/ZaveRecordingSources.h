#pragma once

// The two sources of a take, as the capture controls list and name them: "Microphone" and
// "App audio", in that order. Made from any other text, there is no source.

#include "Common/JsonFwd.h"
#include "Veltrane/Audio/ZaveRecordingSource.h"

template <>
struct common::json::EnumTable<ZaveRecordingSource> {
    static constexpr EnumEntry<ZaveRecordingSource> entries[] = {
        {ZaveRecordingSource::microphone, "Microphone"},
        {ZaveRecordingSource::appAudio, "App audio"},
    };
};
