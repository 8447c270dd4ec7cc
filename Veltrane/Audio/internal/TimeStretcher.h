#pragma once

// Changes how long audio lasts without changing its pitch, in the time domain: Hann-windowed
// grains of the input, half overlapping, are added at a fixed output hop; each grain comes
// from near where the speed puts it, at the offset whose waveform best continues the grain
// before it (waveform-similarity overlap-add). Every channel takes the same offset, so a stereo
// image stays put, and steady tones keep their frequency. One offset cannot line up all the
// partials of a chord, though, and what each grain leaves out of line would add up to a drift
// of several cents: so each steady partial of a grain is turned (in phase, in the spectrum) to
// go on exactly from the one before, the same turn in every channel.
//
// Onsets (a sudden rise in level) are placed, not searched for: the grains over an onset
// continue each other unstretched through the point where the speed puts it, the grains before
// it stop short of it and those after start past it, so a drum hit is heard once, on time,
// instead of smeared or doubled.
//
// Output frame n is made from the input around input frame n × step; input frame 0 is the first
// frame after the priming frames. It costs a small fraction of a phase vocoder, so one can run
// per stem many times faster than real time. Not for the audio thread: its buffers grow.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace audio {

class TimeStretcher {
public:
    // `step`: input frames per output frame (0.5 lasts twice as long; must be > 0). Throws
    // ZaveAudioError when the FFT library cannot be opened.
    TimeStretcher(int channels, double sampleRate, double step);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher&) = delete;
    TimeStretcher& operator=(const TimeStretcher&) = delete;

    // Frames from before input frame 0 to feed first: the first grain reaches that far back.
    std::int64_t primingFrames() const { return m_half; }
    // Input frames still to be fed before `outputFrames` more output frames than are available
    // now can come out (at least 1).
    std::int64_t inputWanted(std::int64_t outputFrames) const;

    // Takes `frames` input frames, one pointer per channel, and makes what output it can.
    void process(const float* const* input, std::int64_t frames);
    std::int64_t available() const { return std::int64_t(m_output[0].size() - m_outputRead); }
    // Moves the oldest `frames` output frames (at most available()) into `output`.
    void retrieve(float* const* output, std::int64_t frames);

private:
    struct Onset {
        std::int64_t frame = 0; // input frame
        bool placed = false;    // the first grain over it is made
    };

    std::int64_t inputEnd() const { return m_inputStart + std::int64_t(m_mono.size()); }
    std::int64_t nominalCentre(std::int64_t k) const;
    // Input end needed before grain `k` can be made (its centre and the onsets it must know).
    std::int64_t inputNeeded(std::int64_t k, std::int64_t previousCentre) const;
    // Measures the blocks completed since the last call and notes the onsets that begin there.
    void findOnsets();
    std::int64_t grainCentre(std::int64_t k);
    // The centre in [lo, hi] whose grain best continues the last one (`fallback` when the last
    // one is silent).
    std::int64_t bestCentre(std::int64_t lo, std::int64_t hi, std::int64_t fallback);
    // The phase each steady partial of grain `centre` must turn by to go on from the last grain
    // as the input would have; false when nothing needs turning.
    bool partialPhases(std::int64_t centre);
    void makeGrain();
    void dropOldInput();

    const double m_step;
    const std::int64_t m_half;      // half a grain, the output hop
    const std::int64_t m_tolerance; // how far (frames) a grain may move from its place to line up
    const std::int64_t m_reach;     // how far a grain's centre may lie from its place at all
    const std::int64_t m_onsetSearch; // how far the first grain over an onset may move to line up
    std::vector<float> m_window;    // periodic Hann of two hops: consecutive grains sum to 1

    // Input kept, per channel, its mono mix and that mix summed over blocks of four frames
    // (for the coarse search); element 0 is input frame m_inputStart.
    std::vector<std::vector<float>> m_input;
    std::vector<float> m_mono;
    std::vector<float> m_coarse;
    std::int64_t m_inputStart = 0;

    // Onset detection: mean squares of the last few blocks, and the onsets grains still reach.
    std::vector<float> m_recentLevels;
    std::size_t m_levelBlocks = 0; // blocks of the mono mix measured, counted from its start
    std::int64_t m_lastOnset;
    std::deque<Onset> m_onsets;

    std::int64_t m_grain = 0;          // next grain to make
    std::int64_t m_previousCentre = 0; // input frame at the centre of the last grain
    std::vector<float> m_reference;    // scratch: windowed continuation of the last grain
    std::vector<float> m_coarseReference;

    // Steady partials: a single offset cannot line up every partial of a chord, and what
    // one grain leaves out of line would add up over many. Each grain's partials are turned
    // by what its own offset put them out of line plus what the grain before was turned by.
    struct Spectra;
    std::unique_ptr<Spectra> m_spectra;
    struct Correlator;
    std::unique_ptr<Correlator> m_correlator;
    std::vector<float> m_correlations; // scratch: the coarse search's, one per offset

    // Two hops of output being summed; the first hop is finished once a grain is added.
    std::vector<std::vector<float>> m_sum;
    std::vector<std::vector<float>> m_output;
    std::size_t m_outputRead = 0;
};

} // namespace audio
