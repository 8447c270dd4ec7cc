/*
 * Builds test buffers from a function of the frame number, measures rendered samples, and runs the
 * app's audio graph in memory. The constant, sine and impulse shapes go through signal(), which
 * does the allocating and filling. OfflineGraph starts its engine on construction, so a test can
 * wire nodes into the public graph and then pull frames, successive renders moving the same engine
 * forward. progressionNotes stands apart, collecting a harmony's notes for comparison.
 */
#pragma once

// Offline graphs and simple signals for the audio tests.

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/Audio/ZaveAudioGraph.h"
#include "Veltrane/Harmony/ZaveHarmony.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

namespace audiotest {

// Every note the progression's steps sound, each once.
inline std::set<int> progressionNotes(const ZaveHarmony& harmony) {
    std::set<int> notes;
    for (size_t i = 0; i < harmony.progressionSteps.size(); ++i) {
        // The chord is held in a local so that both iterators below come from one object.
        const ZaveChordNotes chord = harmony.stepChordNotes(int(i));
        notes.insert(chord.notes().begin(), chord.notes().end());
    }
    return notes;
}

// f runs once per frame for each channel in turn, so it should depend on the frame number alone;
// one that keeps state would fill the second channel differently.
inline audio::SharedAudioBuffer signal(double rate, std::uint32_t frames, const std::function<float(std::uint32_t)>& f,
                                       int channels = 1) {
    auto buffer = audio::AudioBuffer::make({rate, channels}, frames);
    for (int c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            buffer->channel(c)[i] = f(i);
    return buffer;
}

inline audio::SharedAudioBuffer constant(double rate, std::uint32_t frames, float value) {
    return signal(rate, frames, [value](std::uint32_t) { return value; });
}

// Starts at phase zero: 1000 Hz at 48000 reaches its amplitude at frame 12, a quarter period in.
inline audio::SharedAudioBuffer sine(double rate, std::uint32_t frames, double hz, double amplitude) {
    return signal(rate, frames, [=](std::uint32_t i) {
        return float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    });
}

// One sample of `value` at frame 0, then silence.
inline audio::SharedAudioBuffer impulse(double rate, float value, std::uint32_t frames = 64) {
    return signal(rate, frames, [value](std::uint32_t i) { return i == 0 ? value : 0.0f; });
}

// Covers [from, to), with `to` cut to the vector's length; an empty range gives 0 instead of
// dividing by zero.
inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    if (from >= to)
        return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

// The app's graph rendered into memory, the first frame sounding at host time 0.
class OfflineGraph {
public:
    explicit OfflineGraph(double rate = 48000) : graph(rate) {
        // Two output channels here match the two-channel buffer renderChannels passes in.
        graph.engine->enableOfflineRendering(2, 0.0);
        graph.engine->start();
    }

    double rate() const { return graph.sampleRate(); }

    // The next `frames` of each output channel, rendered in device-sized blocks.
    std::vector<std::vector<float>> renderChannels(std::uint32_t frames, std::uint32_t block = 240) {
        std::vector<std::vector<float>> out(2);
        auto buffer = audio::AudioBuffer::make({rate(), 2}, block);
        // The last block may be short: 500 frames in blocks of 240 render as 240, 240 and 20.
        // `block` must be above zero, since the loop advances by it.
        for (std::uint32_t done = 0; done < frames; done += block) {
            const std::uint32_t n = std::min(block, frames - done);
            graph.engine->renderOffline(n, *buffer);
            for (int c = 0; c < 2; ++c)
                out[std::size_t(c)].insert(out[std::size_t(c)].end(), buffer->channel(c), buffer->channel(c) + n);
        }
        return out;
    }

    std::vector<float> render(std::uint32_t frames) { return renderChannels(frames)[0]; }
    // Rounds to the nearest frame, so a product just under a whole number does not lose one.
    std::vector<float> renderSeconds(double seconds) { return render(std::uint32_t(std::lround(seconds * rate()))); }

    ZaveAudioGraph graph;
};

} // namespace audiotest
