#pragma once

// How one track of a stem project becomes output frames: its file read by frame position,
// the track laid out on a run of the project's timeline (region, loop wraps, offsets), and the
// conversion to the output's rate, speed and pitch. Used only by the stem renderer, on its own
// thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct ZaveAudioInfo;

namespace stems {

// Planar float frames made but not yet scheduled, oldest first.
class FrameFifo {
public:
    explicit FrameFifo(int channels = 1);

    int channels() const { return int(m_data.size()); }
    std::int64_t size() const;
    void append(const float* const* data, std::int64_t frames);
    void appendSilence(std::int64_t frames);
    // Moves the oldest `frames` frames (at most size()) into `out`, one pointer per channel.
    void take(std::int64_t frames, float* const* out);
    void discard(std::int64_t frames);
    void clear();

private:
    std::vector<std::vector<float>> m_data;
    std::size_t m_read = 0;
};

// A track's file, opened through the decoder's allowed containers and codecs and read by frame.
class StemFile {
public:
    virtual ~StemFile() = default;
    // Throws batterlo::AudioFileError when the file cannot be opened or is not audio it decodes.
    static std::unique_ptr<StemFile> open(const QString& path);
    // Opens the file an inspection described and checks it is still that file: by its size and
    // SHA-256 where the record keeps them (records of earlier builds: by the length its
    // container announces), and by rate and channels. Its length is then the inspected one,
    // the frames the same decoder gave, whatever the container announces (encoder delay and
    // padding). Throws as open() does, and ZaveAudioError::unavailable when the file changed.
    static std::unique_ptr<StemFile> openInspected(const QString& path, const ZaveAudioInfo& info);

    virtual double sampleRate() const = 0;
    virtual int channels() const = 0;
    // The file's length: what its container announces, or the inspected length.
    virtual std::int64_t frames() const = 0;
    // Up to `count` frames from frame `from` on into `out`, one pointer per channel; returns how
    // many were read (fewer where the data ends). Throws batterlo::AudioFileError.
    virtual std::int64_t read(std::int64_t from, std::int64_t count, float* const* out) = 0;
};

// Where a track sits in its project: file time sourceStart…sourceEnd plays at project time
// offset…offset + sourceEnd − sourceStart (seconds).
struct TrackPlacement {
    double sourceStart = 0;
    double sourceEnd = 0;
    double offset = 0;
};

// One stretch of uninterrupted playback: the region and where in it (seconds from its start)
// the run begins. A looping run wraps to the region's start at each end; one that does not
// loop falls silent at the end.
struct RunPlacement {
    double regionStart = 0;
    double regionLength = 0;
    bool looping = false;
    double startOffset = 0;
};

// One track's frames for a run, at the file's own rate: frame 0 is the run's start, frames
// before it (negative) are the audio that leads up to it. Outside the track, silence.
class TrackCursor {
public:
    // `crossfadeFrames`: frames over which each loop wrap fades from the audio that follows the
    // region's end into its start (0: the wrap is a plain cut).
    TrackCursor(StemFile& file, const TrackPlacement& track, const RunPlacement& run, std::int64_t firstFrame,
                std::int64_t crossfadeFrames);

    std::int64_t next() const { return m_next; }
    // The next `count` frames into `out`, one pointer per file channel. Throws the file's error,
    // and ZaveAudioError::unavailable when the file holds fewer frames than it announced.
    void read(std::int64_t count, float* const* out);

private:
    // Frame of the run at which stretch n (n ≥ 1) begins, and the file frame heard there.
    std::int64_t wrapFrame(std::int64_t n) const;
    std::int64_t fileFrameAt(std::int64_t stretch, std::int64_t frame) const;
    // Frames [from, from + count) of the file into out at `at`, silence outside the track.
    void readFile(std::int64_t from, std::int64_t count, float* const* out, std::int64_t at);

    StemFile& m_file;
    const RunPlacement m_run;
    const double m_rate;
    std::int64_t m_low = 0;  // first file frame of the track
    std::int64_t m_high = 0; // file frame after the track's last
    std::int64_t m_firstBase = 0; // file frame at run frame 0
    std::int64_t m_wrapBase = 0;  // file frame at the start of each wrapped stretch
    std::int64_t m_crossfade = 0;
    std::int64_t m_next = 0;
    std::vector<std::vector<float>> m_scratch;
};

// Turns input frames at a file's rate into output frames at the output's rate, speed and
// pitch. Speed 1 without transposition is a plain copy (or a resampling, between rates), frame
// for frame; anything else goes through the real-time time stretcher.
class RateConverter {
public:
    virtual ~RateConverter() = default;
    static std::unique_ptr<RateConverter> make(int channels, double inputRate, double outputRate, double speed,
                                               double semitones);

    // Input frames from before the run's start that should be fed first.
    virtual std::int64_t primingFrames() const { return 0; }
    // How many input frames to feed next when `outputMissing` output frames are still wanted.
    virtual std::int64_t wanted(std::int64_t outputMissing) const = 0;
    // Takes `frames` input frames (primingFrames() first, then the run); appends the output.
    virtual void process(const float* const* in, std::int64_t frames, FrameFifo& out) = 0;
};

} // namespace stems
