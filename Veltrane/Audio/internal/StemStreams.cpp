/*
 * Turns stem files into audio at the output's rate in stages: a StemFile reads frames by position,
 * a TrackCursor lays the track's part of the file along the run with silence, loop wraps and
 * cross-fades, and a RateConverter changes rate, speed and pitch, appending to a FrameFifo. The
 * cursor counts frames at the file's own rate, before any conversion, so loop points do not depend
 * on speed or pitch. Cursor and converters carry state from block to block, so audio must pass
 * through them in order.
 */
#include "Veltrane/Audio/internal/StemStreams.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/Audio/internal/TimeStretcher.h"

#include "Common/Resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace stems {

namespace stemstreams {

// The file no longer holds what its inspection found.
[[noreturn]] void fileChanged() {
    throw ZaveAudioError::unavailable(QStringLiteral("Original audio metadata changed. Inspect it again before playing."));
}

// Largest block of input handed to the stretcher, and of its output to the resampler, at once.
constexpr std::int64_t stretchBlock = 4096;

// Tracks the reader's position so that consecutive reads go straight on. Its frame count can be
// replaced after opening, which openInspected() does.
class DecodedStemFile final : public StemFile {
public:
    explicit DecodedStemFile(batterlo::AudioFileReader reader)
        : m_reader(std::move(reader)), m_frames(m_reader.info().frames) {}

    double sampleRate() const override { return m_reader.info().sampleRate; }
    int channels() const override { return m_reader.info().channelCount; }
    std::int64_t frames() const override { return m_frames; }

    const batterlo::AudioFileReader& reader() const { return m_reader; }
    void setFrames(std::int64_t frames) { m_frames = frames; }

    std::int64_t read(std::int64_t from, std::int64_t count, float* const* out) override {
        // Seeks only on a jump, such as a loop wrap or the two reads of a cross-fade.
        if (from != m_position) {
            m_reader.seek(from);
            m_position = from;
        }
        const std::int64_t got = m_reader.readFrames(out, count);
        // Counts the frames really delivered, so after a short read the next call still knows
        // where the reader stands.
        m_position += got;
        return got;
    }

private:
    batterlo::AudioFileReader m_reader;
    std::int64_t m_frames = 0;
    std::int64_t m_position = 0;
};

class Passthrough final : public RateConverter {
public:
    // At least one frame, so that a caller feeding by this number always moves on.
    std::int64_t wanted(std::int64_t outputMissing) const override { return std::max<std::int64_t>(outputMissing, 1); }
    void process(const float* const* in, std::int64_t frames, FrameFifo& out) override { out.append(in, frames); }
};

// Between two rates at speed 1: output frame k is input time k / outputRate.
class Resampler final : public RateConverter {
public:
    Resampler(int channels, int inputRate, int outputRate) : m_ratio(double(outputRate) / double(inputRate)) {
        try {
            m_resampler = std::make_unique<common::Resampler>(channels, inputRate, outputRate);
        } catch (const common::UserFacingError&) {
            throw ZaveAudioError::buffer();
        }
    }

    std::int64_t wanted(std::int64_t outputMissing) const override {
        // For 1000 missing frames from 44100 to 48000 Hz this is 919 rounded up, plus one: 920.
        // The upper bound means one request may not cover everything missing, so the caller has to
        // ask again.
        return std::clamp<std::int64_t>(std::int64_t(std::ceil(double(outputMissing) / m_ratio)) + 1, 64, 8192);
    }

    void process(const float* const* in, std::int64_t frames, FrameFifo& out) override {
        int made = 0;
        try {
            made = m_resampler->convert(in, int(frames));
        } catch (const common::UserFacingError&) {
            throw ZaveAudioError::buffer();
        }
        out.append(m_resampler->planes(), made);
    }

private:
    double m_ratio;
    std::unique_ptr<common::Resampler> m_resampler;
};

// Speed and transposition: the time stretcher at the file's own rate, then one resampling
// that both transposes (the stretched audio read faster or slower) and converts to the output's
// rate. The stretched audio is taken to be at a whole rate (the file's rate times the
// transposition, rounded: off by under a hundredth of a cent) and the stretch is set from that
// rate, so the length comes out exact.
class Stretcher final : public RateConverter {
public:
    // An octave up at speed 1 from 44100 Hz takes the stretched rate to 88200 and the stretcher's
    // speed to 0.5: twice the frames, read twice as fast, last as long as before and sound an
    // octave higher.
    Stretcher(int channels, double inputRate, double outputRate, double speed, double semitones)
        : m_channels(channels), m_outputRate(outputRate),
          m_stretchedRate(semitones == 0.0 ? inputRate : std::round(inputRate * std::pow(2.0, semitones / 12.0))),
          m_stretcher(channels, inputRate, speed * inputRate / m_stretchedRate) {
        if (m_stretchedRate != outputRate)
            m_resampler = std::make_unique<Resampler>(channels, int(std::lround(m_stretchedRate)), int(std::lround(outputRate)));
        m_scratch.assign(std::size_t(channels), std::vector<float>(std::size_t(stretchBlock)));
    }

    std::int64_t primingFrames() const override { return m_stretcher.primingFrames(); }

    std::int64_t wanted(std::int64_t outputMissing) const override {
        // Works backwards through the two stages: missing output frames become stretched frames,
        // then the stretcher says how much input those need.
        const auto stretched = std::int64_t(std::ceil(double(outputMissing) * m_stretchedRate / m_outputRate));
        return std::clamp<std::int64_t>(m_stretcher.inputWanted(stretched), 1, stretchBlock);
    }

    void process(const float* const* in, std::int64_t frames, FrameFifo& out) override {
        m_stretcher.process(in, frames);
        // Eight slots, one per channel, as in TrackCursor's arrays; the channel count must stay
        // within them.
        std::array<float*, 8> planes{};
        for (int c = 0; c < m_channels; ++c)
            planes[std::size_t(c)] = m_scratch[std::size_t(c)].data();
        // Drains the stretcher fully, in blocks no larger than the scratch channels, so nothing
        // already made waits for the next input.
        while (m_stretcher.available() > 0) {
            const std::int64_t n = std::min(m_stretcher.available(), stretchBlock);
            m_stretcher.retrieve(planes.data(), n);
            if (m_resampler)
                m_resampler->process(planes.data(), n, out);
            else
                out.append(planes.data(), n);
        }
    }

private:
    int m_channels;
    double m_outputRate;
    // Must stay declared before m_stretcher, whose initialiser reads it: members are initialised
    // in the order of declaration.
    double m_stretchedRate;
    audio::TimeStretcher m_stretcher;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<std::vector<float>> m_scratch;
};

} // namespace stemstreams

// ---- FrameFifo ----

FrameFifo::FrameFifo(int channels) : m_data(std::size_t(std::max(channels, 1))) {}

// The channels always have equal length, so the first stands for all; the constructor makes at
// least one.
std::int64_t FrameFifo::size() const { return std::int64_t(m_data[0].size() - m_read); }

void FrameFifo::append(const float* const* data, std::int64_t frames) {
    if (frames <= 0)
        return;
    for (std::size_t c = 0; c < m_data.size(); ++c)
        m_data[c].insert(m_data[c].end(), data[c], data[c] + frames);
}

void FrameFifo::appendSilence(std::int64_t frames) {
    if (frames <= 0)
        return;
    for (auto& channel : m_data)
        channel.resize(channel.size() + std::size_t(frames), 0.0f);
}

// Asking for more than is held copies only what is there and leaves the rest of `out` untouched,
// so callers check size() first if they need a full block.
void FrameFifo::take(std::int64_t frames, float* const* out) {
    frames = std::clamp<std::int64_t>(frames, 0, size());
    for (std::size_t c = 0; c < m_data.size(); ++c)
        std::copy_n(m_data[c].begin() + std::ptrdiff_t(m_read), frames, out[c]);
    discard(frames);
}

void FrameFifo::discard(std::int64_t frames) {
    m_read += std::size_t(std::clamp<std::int64_t>(frames, 0, size()));
    // Compact once the consumed part outweighs what is left.
    if (m_read > 65536 && m_read * 2 > m_data[0].size()) {
        // With 70000 of 100000 frames consumed, the 30000 left move to the front. As fewer frames
        // are moved than were consumed since the last time, the cost per frame stays small.
        for (auto& channel : m_data)
            channel.erase(channel.begin(), channel.begin() + std::ptrdiff_t(m_read));
        m_read = 0;
    }
}

void FrameFifo::clear() {
    for (auto& channel : m_data)
        channel.clear();
    m_read = 0;
}

// ---- StemFile ----

std::unique_ptr<StemFile> StemFile::open(const QString& path) {
    return std::make_unique<stemstreams::DecodedStemFile>(batterlo::AudioFileReader::open(path));
}

std::unique_ptr<StemFile> StemFile::openInspected(const QString& path, const ZaveAudioInfo& info) {
    auto file = std::make_unique<stemstreams::DecodedStemFile>(batterlo::AudioFileReader::open(path));
    if (file->sampleRate() != info.sampleRate || file->channels() != info.channels)
        stemstreams::fileChanged();
    // Only with both hash and size known can the bytes be compared; otherwise the frame count has
    // to match exactly.
    if (info.sha256 && info.byteCount) {
        // Two decoders (or two reads of one) may count a lossy file's frames differently; the
        // bytes say whether it is the same file.
        const auto identity = file->reader().identity();
        if (identity.byteCount != *info.byteCount || identity.sha256 != *info.sha256)
            stemstreams::fileChanged();
    } else if (file->frames() != info.frameCount) {
        stemstreams::fileChanged();
    }
    // The inspected count becomes the length that TrackCursor limits its reads to, whatever the
    // decoder itself counted.
    file->setFrames(info.frameCount);
    return file;
}

// ---- TrackCursor ----

TrackCursor::TrackCursor(StemFile& file, const TrackPlacement& track, const RunPlacement& run, std::int64_t firstFrame,
                         std::int64_t crossfadeFrames)
    : m_file(file), m_run(run), m_rate(file.sampleRate()), m_crossfade(std::max<std::int64_t>(crossfadeFrames, 0)),
      m_next(firstFrame) {
    // The part of the file that may sound is m_low ≤ frame < m_high; readFile() gives silence
    // outside it.
    m_low = std::llround(track.sourceStart * m_rate);
    m_high = std::min<std::int64_t>(file.frames(), std::llround(track.sourceEnd * m_rate));
    // The file frame under run frame 0. With the region at 10 s, a start 2 s into it, the track at
    // 4 s and its source from 1 s, that is 9 s, or frame 432000 at 48000 Hz. The wrap base below
    // leaves out the start offset: 7 s, frame 336000. A track that begins later gets a base below
    // m_low and so starts silent.
    m_firstBase = std::llround((run.regionStart + run.startOffset - track.offset + track.sourceStart) * m_rate);
    m_wrapBase = std::llround((run.regionStart - track.offset + track.sourceStart) * m_rate);
    m_scratch.assign(std::size_t(std::max(file.channels(), 1)), {});
}

// The run frame of the n-th wrap: an 8 s region entered at 2 s wraps at 6 s, then at 14 s. Each is
// rounded from the exact time instead of added to the last, so rounding errors do not build up
// over many loops.
std::int64_t TrackCursor::wrapFrame(std::int64_t n) const {
    return std::llround((double(n) * m_run.regionLength - m_run.startOffset) * m_rate);
}

// Stretch 0 runs up to the first wrap, and each later one starts again at the region's start. A
// frame past the stretch's own end is allowed and gives what follows the region in the file, which
// the cross-fade uses.
std::int64_t TrackCursor::fileFrameAt(std::int64_t stretch, std::int64_t frame) const {
    return stretch == 0 ? m_firstBase + frame : m_wrapBase + (frame - wrapFrame(stretch));
}

void TrackCursor::readFile(std::int64_t from, std::int64_t count, float* const* out, std::int64_t at) {
    const int channels = m_file.channels();
    // Silence goes in first, then the part inside the track's limits is laid over it: 300 frames
    // from -100 with m_low at 0 give 100 silent frames and 200 from the file.
    for (int c = 0; c < channels; ++c)
        std::fill_n(out[c] + at, count, 0.0f);
    const std::int64_t a = std::max(from, m_low);
    const std::int64_t b = std::min(from + count, m_high);
    if (b <= a)
        return;
    std::array<float*, 8> targets{};
    for (int c = 0; c < channels; ++c)
        targets[std::size_t(c)] = out[c] + at + (a - from);
    // The range was already cut to the expected length, so a short read means the file holds less
    // than it should.
    if (m_file.read(a, b - a, targets.data()) < b - a)
        stemstreams::fileChanged();
}

// Each round fills a span under a single rule (silence, plain file or fade) and stops at the next
// boundary. m_next carries on between calls, so the result does not depend on how the caller
// splits its requests.
void TrackCursor::read(std::int64_t count, float* const* out) {
    const int channels = m_file.channels();
    const bool loops = m_run.looping && m_run.regionLength > 0;
    // Where a run that does not loop falls silent.
    const std::int64_t end = wrapFrame(1);
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t j = m_next;
        std::int64_t span = count - done;
        if (!loops) {
            if (j >= end) {
                for (int c = 0; c < channels; ++c)
                    std::fill_n(out[c] + done, span, 0.0f);
            } else {
                span = std::min(span, end - j);
                readFile(fileFrameAt(0, j), span, out, done);
            }
        } else {
            std::int64_t n = 0;
            if (j >= end) {
                // A first estimate from the time: at 20 s, with the 8 s region entered at 2 s, 22
                // / 8 gives stretch 2, which runs from 14 s to 22 s. As wrapFrame() rounds, the
                // estimate can be one off near a wrap, so the loops below settle it until
                // wrapFrame(n) ≤ j < wrapFrame(n + 1).
                n = std::max<std::int64_t>(
                    1, std::int64_t(std::floor((double(j) / m_rate + m_run.startOffset) / m_run.regionLength)));
                while (wrapFrame(n + 1) <= j)
                    ++n;
                while (n > 1 && wrapFrame(n) > j)
                    --n;
            }
            // The stretch found ends after j, so the span is at least one frame and the loop
            // always advances.
            span = std::min(span, wrapFrame(n + 1) - j);
            // Stretch 0 has nothing to fade from. With a fade length of 0 the end is not after j
            // either, so the division by m_crossfade is never reached.
            const std::int64_t fadeEnd = n >= 1 ? wrapFrame(n) + m_crossfade : j;
            if (j < fadeEnd) {
                // Fade from what follows the region's end into its start, at equal power.
                span = std::min(span, fadeEnd - j);
                readFile(fileFrameAt(n, j), span, out, done);
                for (auto& s : m_scratch)
                    s.resize(std::size_t(span));
                std::array<float*, 8> tail{};
                for (int c = 0; c < channels; ++c)
                    tail[std::size_t(c)] = m_scratch[std::size_t(c)].data();
                // The previous stretch, read on past its end at the same run frame, is the sound
                // that fades out.
                readFile(fileFrameAt(n - 1, j), span, tail.data(), 0);
                // Measured from the wrap and not from this call, so a fade split over several
                // reads continues where it stopped.
                const std::int64_t into = j - wrapFrame(n);
                for (std::int64_t i = 0; i < span; ++i) {
                    // Taken at the middle of each frame: over 960 frames x runs from 0.5/960 to
                    // 959.5/960, the same distance from both ends. The squares of the two gains
                    // add up to 1 throughout.
                    const double x = (double(into + i) + 0.5) / double(m_crossfade);
                    const auto in = float(std::sin(x * std::numbers::pi / 2));
                    const auto outGain = float(std::cos(x * std::numbers::pi / 2));
                    for (int c = 0; c < channels; ++c)
                        out[c][done + i] = out[c][done + i] * in + tail[std::size_t(c)][i] * outGain;
                }
            } else {
                readFile(fileFrameAt(n, j), span, out, done);
            }
        }
        done += span;
        m_next += span;
    }
}

// ---- RateConverter ----

std::unique_ptr<RateConverter> RateConverter::make(int channels, double inputRate, double outputRate, double speed,
                                                   double semitones) {
    // An exact comparison: the smallest departure from speed 1 or from no transposition takes the
    // stretcher, even where the two rates are equal.
    if (speed == 1.0 && semitones == 0.0) {
        if (inputRate == outputRate)
            return std::make_unique<stemstreams::Passthrough>();
        return std::make_unique<stemstreams::Resampler>(channels, int(std::lround(inputRate)),
                                                        int(std::lround(outputRate)));
    }
    return std::make_unique<stemstreams::Stretcher>(channels, inputRate, outputRate, speed, semitones);
}

} // namespace stems
