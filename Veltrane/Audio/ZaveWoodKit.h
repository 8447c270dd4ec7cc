#pragma once

// The built-in "Wood Kit": the one built-in kit that sounds from recordings. The drum
// library's factory kit is decoded and shaped once per process into mono 48 kHz samples,
// from which single hits are cut for the percussion voices.

#include "BatterloCore/Kit.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"

#include <memory>

namespace ZaveWoodKit {

// "a2200000-0000-4000-8000-000000000001"
QUuid id();

// The portable kit as the wood kit: each mapped sample is written to a private working
// folder (removed afterwards), read back, shaped at 48 kHz and mixed to mono, in mapping
// order per role. Throws the file, decoding or shaping error.
ZaveDecodedKit decode(const batterlo::PortableKit& kit);

// The factory wood kit, prepared on first use; every later call gets the same kit, or
// rethrows the same preparation error. Safe from any thread.
std::shared_ptr<const ZaveDecodedKit> prepared();

// One hit of the voice: the role's first sample at the format's rate, times the gain.
audio::SharedAudioBuffer buffer(ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format);
audio::SharedAudioBuffer buffer(const ZaveDecodedKit& kit, ZavePercussionVoice voice, double gain, const ZaveAudioFormat& format);

} // namespace ZaveWoodKit
