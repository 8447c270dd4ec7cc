#pragma once

// The electric piano's keys (attack and loop), synthesised once per note at the output rate
// and shared read-only by every renderer that sounds them. Making a key takes tens of
// milliseconds, so the engine asks for a composition's keys on worker threads as soon as it
// knows them (prefetch), and Play or a new chord finds them made. Whoever needs a key that is
// still being made waits for that making; a key is never made twice at once.
//
// Safe on any thread but the audio thread: it locks and may wait. Keys of one rate are kept;
// asking for another rate (a new output device) lets the old ones go, ringing voices keep
// theirs.

#include "Veltrane/Audio/ZavePCMVoices.h"

#include <vector>

namespace electricpianonotes {

// The key at the rate: made before, being made (waits), or made now. Throws what the
// synthesis throws (ZaveAudioError::buffer for an unusable rate); a failed key is tried
// again by the next ask.
ZavePCMVoices::KeyboardBuffers key(int midi, double sampleRate);

// Starts making the keys not made yet on worker threads and returns at once.
void prefetch(const std::vector<int>& notes, double sampleRate);

// Lets every key go, so the next ask makes it afresh (benchmarks of a first Play).
void forget();

} // namespace electricpianonotes
