#pragma once

// Keeps what is not speech out of a lesson's transcript. A recogniser given a stretch of
// playing (an arpeggio, a strum, a held drone) answers with words all the same; this finds the
// stretches of a recording that sound like an instrument rather than a voice, and silences them
// before the recogniser hears them (the recogniser's own word times cannot be relied on to
// drop its words afterwards: after a long pause they can come seconds late).
//
// The test is the steadiness of the spectrum's peaks: an instrument's partials hold their
// frequency (a plucked or struck string, a key, a drone: within a fraction of a percent, note
// after note), while a voice's harmonics glide with its pitch and its consonants are noise.
// Each 20 ms frame of the recording gets the share of its energy that lies in peaks held at the
// same frequency for at least 80 ms; a stretch whose frames, weighted by their energy, are
// mostly held is playing, not speech. Speech over quieter playing is kept: the voice carries
// most of its energy.

#include "Veltrane/Platform/SpeechRecognizer.h"

#include <cstdint>
#include <span>
#include <vector>

class LessonSpeechFilter {
public:
    // A stretch is playing when more than this share of its energy is held.
    static constexpr double heldLimit = 0.5;
    // Playing shorter than this is left alone; what is silenced stops this far short of speech.
    static constexpr double shortestPlaying = 0.3;
    static constexpr double playingMargin = 0.1;

    struct Stretch {
        double start = 0, end = 0; // seconds

        bool operator==(const Stretch&) const = default;
    };

    // Analyses 16 kHz mono samples (platform::kSpeechSampleRate), once; any stretch of them is
    // then judged against it.
    explicit LessonSpeechFilter(std::span<const std::int16_t> samples);

    // The share of the stretch's energy held in steady peaks, 0…1 (0 for a silent stretch).
    double heldShare(double start, double duration) const;

    // Whether the stretch sounds like speech (not playing).
    bool isSpeech(double start, double duration) const { return heldShare(start, duration) <= heldLimit; }

    // The stretches of playing, in order.
    std::vector<Stretch> playing() const;

    // The samples with every stretch of playing silenced (its edges faded over 10 ms): what the
    // recogniser is given, so that it hears no words in the playing whatever times it would
    // give them. Speech, and speech over quieter playing, passes unchanged.
    static std::vector<std::int16_t> withoutPlaying(std::span<const std::int16_t> samples);

private:
    std::vector<float> m_energy; // per frame
    std::vector<float> m_held;   // per frame, the energy in steady peaks
};
