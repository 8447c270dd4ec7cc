/*
 * Turns MIDI notes or a finished recording into a plan of buffers and start times, keeping no
 * state between calls. The plan builders do not check notes again, so playable, playableChords or
 * scaleAccepted has to run first. They call the NoteMaker while filling the plan, so a voice that
 * throws leaves the caller with no plan. Start times are cut to whole samples.
 */
#include "Veltrane/Audio/ZaveAuditions.h"

#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZaveSampleBank.h"
#include "Veltrane/Audio/ZaveToneSynth.h"
#include "Veltrane/Model/VTTempoRange.h"

#include <algorithm>
#include <cmath>

namespace auditions {

std::vector<int> playable(const std::vector<int>& notes, int limit) {
    std::vector<int> kept;
    for (int note : notes) {
        // Counts what was kept, so a refused note takes no place: with limit 2, {-1, 60, 60, 64}
        // gives {60, 60}.
        if (int(kept.size()) >= limit)
            break;
        if (note >= 0 && note <= 127)
            kept.push_back(note);
    }
    return kept;
}

QString sourceName(bool nylon, ZaveKeyboardTone tone) {
    if (nylon)
        return QStringLiteral("Nylon guitar");
    return tone == ZaveKeyboardTone::electricPiano ? QStringLiteral("Electric piano") : QStringLiteral("Warm piano");
}

Plan chord(const std::vector<int>& notes, bool sequential, bool nylon, ZaveKeyboardTone tone, double sampleRate,
           const NoteMaker& make) {
    // Four notes together get gain 0.12 each and last 3 × 0.012 + 3.5 = 3.536 s, 0.1 s past the
    // last note's end.
    const auto n = int(notes.size());
    const double length = sequential ? 0.7 : 3.4;
    const double gain = sequential ? 0.2 : 0.24 / std::sqrt(double(n));
    const double spacing = sequential ? 0.8 : 0.012;
    Plan plan;
    // In turn, the ninth note returns to player 0 at 6.4 s, long after that player's first note
    // ended. Notes played together overlap, so each needs its own player.
    for (int i = 0; i < n; ++i)
        plan.notes.push_back({i % players, std::int64_t(double(i) * spacing * sampleRate),
                              make(notes[std::size_t(i)], nylon, length, gain)});
    plan.playersToStart = std::min(n, players);
    // The in-turn figure is the sum as the original timing computes it, kept to the last bit.
    plan.duration = sequential ? double(n - 1) * 0.8 + 0.7999999999999999 : double(n - 1) * 0.012 + 3.5;
    plan.source = sourceName(nylon, tone);
    return plan;
}

std::vector<std::vector<int>> playableChords(const std::vector<std::vector<int>>& chords) {
    std::vector<std::vector<int>> kept;
    for (const auto& chord : chords) {
        if (int(kept.size()) >= sequenceChords)
            break;
        auto notes = playable(chord, chordNotesTogether);
        if (!notes.empty())
            kept.push_back(std::move(notes));
    }
    return kept;
}

Plan sequence(const std::vector<std::vector<int>>& chords, ZaveKeyboardTone tone, double sampleRate,
              const NoteMaker& make) {
    Plan plan;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const auto& notes = chords[c];
        const double gain = 0.24 / std::sqrt(double(notes.size()));
        // The note's index is its player, so a chord may hold at most eight. The 1.4 s notes end
        // before the next chord reuses the players.
        for (std::size_t i = 0; i < notes.size(); ++i)
            plan.notes.push_back({int(i), std::int64_t(double(c) * 1.6 * sampleRate), make(notes[i], false, 1.4, gain)});
    }
    plan.playersToStart = players;
    // The count is unsigned, so at least one chord is required; three give 2 × 1.6 + 1.5 = 4.7 s.
    plan.duration = double(chords.size() - 1) * 1.6 + 1.5;
    plan.source = sourceName(false, tone);
    return plan;
}

Plan recording(audio::SharedAudioBuffer buffer) {
    Plan plan;
    // Read before the buffer is moved into the note below.
    plan.duration = buffer->duration() + 0.1;
    plan.notes.push_back({0, std::nullopt, std::move(buffer)});
    plan.playersToStart = 1;
    plan.source = QStringLiteral("Recorded guitar");
    return plan;
}

bool scaleAccepted(const std::vector<int>& notes, std::size_t spots, double bpm, double beatsPerNote) {
    if (notes.empty() || notes.size() > std::size_t(scaleNotes) || spots != notes.size())
        return false;
    if (std::any_of(notes.begin(), notes.end(), [](int n) { return n < 0 || n > 127; }))
        return false;
    if (!VTTempoRange::contains(bpm))
        return false;
    return beatsPerNote == 0.5 || beatsPerNote == 1.0;
}

Plan scale(const std::vector<int>& notes, double step, bool nylon, ZaveKeyboardTone tone, double sampleRate,
           const NoteMaker& make) {
    Plan plan;
    const auto n = int(notes.size());
    for (int i = 0; i < n; ++i)
        plan.notes.push_back({i % players, std::int64_t(double(i) * step * sampleRate),
                              make(notes[std::size_t(i)], nylon, 0.9 * step, 0.2)});
    plan.playersToStart = std::min(n, players);
    // Ends with the last note, without a tail: four notes at a 0.5 s step last 0.45 + 1.5 = 1.95
    // s.
    plan.duration = 0.9 * step + double(n - 1) * step;
    plan.source = sourceName(nylon, tone);
    return plan;
}

audio::SharedAudioBuffer electricPianoNote(int midi, double seconds, double gain, double sampleRate) {
    const double frames = std::trunc(sampleRate * seconds);
    // The negated test also refuses NaN, before the count is cast to an integer.
    if (!(frames >= 1) || frames >= 4294967296.0)
        throw ZaveAudioError::buffer();
    const auto buffer = zavepcm::make(zavepcm::mono(sampleRate), qint64(frames));
    const double f = 440.0 * std::pow(2.0, double(midi - 69) / 12.0);
    const auto count = std::int64_t(frames);
    float* out = buffer->channel(0);
    const double fade = 0.12 * sampleRate;
    for (std::int64_t j = 0; j < count; ++j) {
        const double t = double(j) / sampleRate;
        // Zero on the last frame, so the note ends in silence. At 48 kHz the fade spans 5760
        // frames, and the factor is 0.5 with 2880 left.
        const double remaining = double(count - 1 - j);
        out[j] = float(std::min(remaining / fade, 1.0) *
                       keyboardtone::sample(ZaveKeyboardTone::electricPiano, f, t, sampleRate) * gain);
    }
    return buffer;
}

NoteMaker noteMaker(ZaveKeyboardTone tone, double sampleRate) {
    return [tone, sampleRate](int midi, bool nylon, double seconds, double gain) -> audio::SharedAudioBuffer {
        // Nylon wins over the tone, as in sourceName, so the published name matches the sound.
        if (!nylon && tone == ZaveKeyboardTone::electricPiano)
            return electricPianoNote(midi, seconds, gain, sampleRate);
        return ZaveSampleBank::shared().buffer(midi, nylon, zavepcm::mono(sampleRate), seconds, gain);
    };
}

} // namespace auditions
