#pragma once

// The ready-made percussion sounds of one built-in kit at one output rate: every voice at
// each of the four hit levels, plus the wood kit's decoded samples when that kit is chosen.
// Kit renderers sound them when a sample kit has nothing for a hit.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"

#include <array>
#include <map>
#include <memory>

// voice → hit gain (matched exactly) → mono buffer at the bank's rate
using ZavePercussionTable = std::map<ZavePercussionVoice, std::map<double, audio::SharedAudioBuffer>>;

struct ZavePercussionBank {
    // The levels the playback plan gives its hits, in the order they are built.
    static constexpr std::array<double, 4> gains{0.38, 1.0, 1.18, 0.55};

    ZavePercussionTable values;
    std::shared_ptr<const ZaveDecodedKit> builtInSampleKit; // the wood kit's samples, else none

    // Builds the 44 buffers in mono at the rate. The token is checked before every voice and
    // every buffer (common::CancellationError). Throws ZaveAudioError::buffer for an unusable
    // rate, and a voice's or the wood kit's error; a failure keeps nothing.
    static ZavePercussionBank make(ZaveBuiltInDrumKit kit, double sampleRate, const ZaveCancelToken& cancel = {});
};
