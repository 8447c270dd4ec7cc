#pragma once

// What a one-shot audition plays, worked out before anything sounds: which notes survive the
// limits, the buffer each note gets, the audition player and the sample time (on that
// player's own timeline) it starts at, how many players start together and how long the
// whole audition lasts. The engine schedules the result; nothing here touches a player.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/Harmony/ZaveKeyboardTone.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace auditions {

inline constexpr int players = 8;
inline constexpr int chordNotesTogether = 8;
inline constexpr int chordNotesInTurn = 32;
inline constexpr int sequenceChords = 3;
inline constexpr int scaleNotes = 256;

struct Note {
    int player = 0;
    // Sample time on the player's own timeline; none: right after what the player already holds.
    std::optional<std::int64_t> at;
    audio::SharedAudioBuffer buffer;
};

struct Plan {
    std::vector<Note> notes;
    // Players 0 … playersToStart − 1 start together.
    int playersToStart = 0;
    double duration = 0; // seconds from the common start until the audition is over
    QString source;      // the sound's name, as the engine publishes it
};

// Makes one note's buffer: the MIDI note, the nylon guitar (else the keys sound), its
// length in seconds and its gain. Throws the voices' errors.
using NoteMaker = std::function<audio::SharedAudioBuffer(int midi, bool nylon, double seconds, double gain)>;

// The notes an audition keeps: those within 0…127, in order, at most `limit`.
std::vector<int> playable(const std::vector<int>& notes, int limit);

// "Nylon guitar", "Electric piano" or "Warm piano".
QString sourceName(bool nylon, ZaveKeyboardTone tone);

// A chord at once (a quick 12 ms roll, 3.4 s notes at 0.24/√n) or note by note (0.8 s apart,
// 0.7 s notes at 0.2). `notes` are already playable.
Plan chord(const std::vector<int>& notes, bool sequential, bool nylon, ZaveKeyboardTone tone, double sampleRate,
           const NoteMaker& make);

// Up to three chords 1.6 s apart on the keys sound, 1.4 s notes at 0.24/√(notes of the chord).
// `chords` are already playable.
Plan sequence(const std::vector<std::vector<int>>& chords, ZaveKeyboardTone tone, double sampleRate,
              const NoteMaker& make);

// The chords a sequence keeps: each chord's playable notes (at most eight), empty chords
// dropped, at most three chords.
std::vector<std::vector<int>> playableChords(const std::vector<std::vector<int>>& chords);

// A guitar recording of the chord alone on player 0, heard for its length and 0.1 s more.
Plan recording(audio::SharedAudioBuffer buffer);

// A scale in time: one note every `step` seconds, each sounding 0.9 × step at 0.2.
Plan scale(const std::vector<int>& notes, double step, bool nylon, ZaveKeyboardTone tone, double sampleRate,
           const NoteMaker& make);

// Whether a scale preview may play: refused when empty, over 256 notes, a note outside
// 0…127, a spot count that differs, a tempo outside 30…240 bpm, or a note length other than
// half a beat or one beat.
bool scaleAccepted(const std::vector<int>& notes, std::size_t spots, double bpm, double beatsPerNote);

// The synthesised electric-piano note: `seconds` long (whole frames), its tone times `gain`,
// with a 120 ms fade at the end. Throws ZaveAudioError::buffer when it cannot be made.
audio::SharedAudioBuffer electricPianoNote(int midi, double seconds, double gain, double sampleRate);

// The note maker of the app: the electric piano synthesised, the warm piano and the nylon
// guitar from the sample bank.
NoteMaker noteMaker(ZaveKeyboardTone tone, double sampleRate);

} // namespace auditions
