#pragma once

// The electric piano's keys (attack and loop), synthesised once per note at the output rate
// and shared read-only by every renderer that sounds them. Making a key takes tens of
// milliseconds, so the engine asks for a composition's keys on worker threads as soon as it
// knows them (prefetch), and Play or a new chord finds them made. Whoever needs a key that is
// still being made waits for that making; a key is never made twice at once.
//
// Safe on any thread but the audio thread: it locks and may wait. Keys of one rate are kept,
// up to a limit in bytes (a key is about half a megabyte): past it the keys asked for least
// recently go, but never those of the plan now playing (the last prefetch). Asking for another
// rate (a new output device) lets the old ones go. Ringing voices keep theirs.

#include "Veltrane/Audio/ZavePCMVoices.h"

#include <cstddef>
#include <vector>

namespace electricpianonotes {

// The key at the rate: made before, being made (waits), or made now. Throws what the
// synthesis throws (ZaveAudioError::buffer for an unusable rate); a failed key is tried
// again by the next ask.
ZavePCMVoices::KeyboardBuffers key(int midi, double sampleRate);

// The keys the store keeps unless told otherwise: 128 notes' worth.
inline constexpr std::size_t defaultByteLimit = std::size_t(64) << 20;

// The notes of the plan now playing, in place of the last ones: they stay whatever the
// limit. Starts making those not made yet on worker threads and returns at once.
void prefetch(const std::vector<int>& notes, double sampleRate);

// Lets every key go, so the next ask makes it afresh (benchmarks of a first Play).
void forget();

// The store's limit (tests); keys past it go at once.
void setByteLimit(std::size_t bytes);
// What the made keys take, and their notes.
std::size_t storedBytes();
std::vector<int> storedNotes();
// The bytes one key's buffers take.
std::size_t bytesOf(const ZavePCMVoices::KeyboardBuffers& keys);

} // namespace electricpianonotes
