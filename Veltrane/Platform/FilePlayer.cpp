/*
 * Audio flows from the file reader, through a rate converter where the rates differ, into a
 * two-channel ring from which the output callback copies its blocks. prepareToPlay() sizes the
 * ring and fills it on the caller's thread; play() then starts the decoder thread, which does the
 * later decoding, and the output. The two threads share the ring through atomic frame counts
 * without a lock, and the output posts a semaphore when it has made room or reached the end. The
 * end is thus noticed by the output but announced from the decoder thread.
 */
#include "Veltrane/Platform/FilePlayer.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/internal/PlanarResampler.h"

#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

namespace fileplayer {

// Frames decoded at a time, and seconds of decoded audio kept ahead of the output.
constexpr std::int64_t kChunk = 4096;
constexpr double kAheadSeconds = 2.0;
constexpr int kOutputChannels = 2;

class StreamFilePlayer final : public FilePlayer, private AudioIOCallback {
public:
    StreamFilePlayer(AudioSession& session, const QString& path)
        : m_session(session), m_reader(batterlo::AudioFileReader::open(path)) {
        m_fileChannels = m_reader.info().channelCount;
        m_fileRate = m_reader.info().sampleRate;
        if (m_fileChannels < 1 || !(m_fileRate > 0))
            throw batterlo::AudioFileError(QStringLiteral("The audio file's format is not supported."));
        // Comes after the check that may throw, because a constructor that throws gets no
        // destructor call to destroy the semaphore.
        sem_init(&m_wake, 0, 0);
    }

    ~StreamFilePlayer() override {
        blockSignals(true);
        stop();
        sem_destroy(&m_wake);
    }

    bool prepareToPlay() override {
        if (m_prepared)
            return true;
        m_outputRate = m_session.sampleRate();
        if (!(m_outputRate > 0) || !std::isfinite(m_outputRate))
            return false;
        if (m_outputRate != m_fileRate) {
            try {
                m_resampler = std::make_unique<PlanarResampler>(m_fileChannels, m_fileRate, m_outputRate);
            } catch (const common::UserFacingError&) {
                return false;
            }
        }
        // At 48000 Hz this is 96000 + 32768 = 128768 frames for each channel.
        m_capacity = std::uint32_t(std::ceil(m_outputRate * kAheadSeconds)) + std::uint32_t(8 * kChunk);
        m_ring.assign(size_t(m_capacity) * kOutputChannels, 0.0f);
        m_decoded.assign(size_t(kChunk) * size_t(m_fileChannels), 0.0f);
        // The first seconds before anything sounds, so a short take plays whole from memory.
        fill();
        // Fails only when not one frame was decoded. If some were, they are played first and the
        // decoder thread reports the error afterwards.
        if (m_tail.load() == 0 && m_decodeError)
            return false;
        m_prepared = true;
        return true;
    }

    bool play() override {
        if (m_output)
            return true;
        if (!prepareToPlay())
            return false;
        // Cleared before the thread starts, or a decoder started after an earlier stop() would
        // return at its first wake-up.
        m_stopping.store(false);
        m_endReported.store(false);
        m_decoder = std::thread([this] { decode(); });
        m_output = m_session.startOutput(m_outputRate, kOutputChannels, this);
        return m_output != nullptr;
    }

    // The output goes first, then the decoder is woken so that it sees the flag and can be joined.
    // This must not run on the decoder thread, where the signals are emitted: a thread cannot join
    // itself.
    void stop() override {
        if (m_output) {
            m_output->stop();
            m_output.reset();
        }
        if (m_decoder.joinable()) {
            m_stopping.store(true);
            sem_post(&m_wake);
            m_decoder.join();
        }
    }

    bool isPlaying() const override { return m_output != nullptr && !m_ended.load(); }

private:
    // Output thread: the ring's next frames, silence where it has none.
    void process(const AudioBlockTime&, const float* const*, int, float* const* output, int outputChannels,
                 int frames) noexcept override {
        const std::uint64_t head = m_head.load(std::memory_order_relaxed);
        const std::uint64_t available = m_tail.load(std::memory_order_acquire) - head;
        const auto n = std::uint32_t(std::min<std::uint64_t>(available, std::uint64_t(std::max(frames, 0))));
        const std::uint32_t first = std::uint32_t(head % m_capacity);
        // The copy splits where the ring wraps: with a capacity of 128768, a position of 128700
        // and 512 frames, 68 come from the end and 444 from the start.
        const std::uint32_t before = std::min(n, m_capacity - first);
        for (int c = 0; c < outputChannels; ++c) {
            const float* from = m_ring.data() + size_t(std::min(c, kOutputChannels - 1)) * m_capacity;
            std::copy_n(from + first, before, output[c]);
            std::copy_n(from, n - before, output[c] + before);
            std::fill(output[c] + n, output[c] + frames, 0.0f);
        }
        m_head.store(head + n, std::memory_order_release);
        // The tail is read again after m_decodedAll, since the decoder may have appended its last
        // frames after the first read; without that, they could be cut off. The exchange lets the
        // end be noted once.
        if (n < std::uint32_t(frames) && m_decodedAll.load(std::memory_order_acquire) &&
            m_tail.load(std::memory_order_acquire) == head + n && !m_ended.exchange(true))
            sem_post(&m_wake);
        else if (n > 0)
            sem_post(&m_wake);
    }

    // Decoder thread: keeps the ring topped up and reports the end or a failure.
    void decode() {
        for (;;) {
            // A signal handler can interrupt the wait, which is then simply taken up again. Posts
            // made while the decoder is busy are counted, so no wake-up is lost.
            while (sem_wait(&m_wake) != 0 && errno == EINTR) {
            }
            if (m_stopping.load())
                return;
            if (m_ended.load()) {
                // What decoded before a failure has played; then the failure is told.
                if (!m_endReported.exchange(true)) {
                    if (m_decodeError)
                        emit decodeErrorOccurred(*m_decodeError);
                    else
                        emit finished(true);
                }
                return;
            }
            fill();
        }
    }

    // Called on the decoding side, which alone writes the tail and can read it relaxed. Acquiring
    // the head ensures the output has finished copying the frames whose room is reused.
    std::uint32_t space() const {
        return m_capacity - std::uint32_t(m_tail.load(std::memory_order_relaxed) - m_head.load(std::memory_order_acquire));
    }

    // Decodes while a whole converted chunk fits into the ring. A failure ends the decoding.
    void fill() {
        try {
            fillRing();
        } catch (const common::UserFacingError& e) {
            m_decodeError = e.message();
            m_decodedAll.store(true, std::memory_order_release);
        }
    }

    void fillRing() {
        // From 44100 to 48000 Hz a chunk of 4096 frames becomes at most 4459, and with the margin
        // 4715, so decoding goes on while 9430 frames are free. append() does not check for room;
        // this test has to cover both a chunk and what a flush adds after it.
        const std::uint32_t worst = std::uint32_t(std::ceil(double(kChunk) * m_outputRate / m_fileRate)) + 256;
        while (!m_decodedAll.load(std::memory_order_relaxed) && space() >= 2 * worst) {
            std::vector<float*> planes(static_cast<size_t>(m_fileChannels));
            for (int c = 0; c < m_fileChannels; ++c)
                planes[size_t(c)] = m_decoded.data() + size_t(c) * size_t(kChunk);
            const std::int64_t got = m_reader.readFrames(planes.data(), kChunk);
            if (got > 0)
                put(const_cast<const float* const*>(planes.data()), int(got));
            // A short read marks the end of the file. The converter's remaining frames go in
            // before the flag is set, because the output takes an empty ring with the flag set as
            // the end.
            if (got < kChunk) {
                flushResampler();
                m_decodedAll.store(true, std::memory_order_release);
            }
        }
    }

    void put(const float* const* planes, int frames) {
        if (!m_resampler) {
            append(planes, frames);
            return;
        }
        const int made = m_resampler->convert(planes, frames);
        append(m_resampler->planes(), made);
    }

    void flushResampler() {
        if (!m_resampler)
            return;
        while (const int made = m_resampler->flush())
            append(m_resampler->planes(), made);
    }

    // A mono file sounds on both outputs; a file of more channels gives its first two.
    void append(const float* const* planes, int frames) {
        const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
        const std::uint32_t first = std::uint32_t(tail % m_capacity);
        const std::uint32_t before = std::min(std::uint32_t(frames), m_capacity - first);
        for (int c = 0; c < kOutputChannels; ++c) {
            const float* from = planes[std::min(c, m_fileChannels - 1)];
            float* to = m_ring.data() + size_t(c) * m_capacity;
            std::copy_n(from, before, to + first);
            std::copy_n(from + before, std::uint32_t(frames) - before, to);
        }
        // Published only after both channels are copied, so the output never sees a count that
        // covers unwritten samples.
        m_tail.store(tail + std::uint64_t(frames), std::memory_order_release);
    }

    AudioSession& m_session;
    batterlo::AudioFileReader m_reader;
    int m_fileChannels = 0;
    double m_fileRate = 0;
    double m_outputRate = 0;
    std::unique_ptr<PlanarResampler> m_resampler;
    bool m_prepared = false;

    // One plane of m_capacity samples for each output channel, one after the other.
    std::vector<float> m_ring;
    std::uint32_t m_capacity = 1;
    // Running totals of frames taken out and put in, wrapped only when used as positions. Their
    // difference is the number of frames waiting, so a full ring and an empty one stay distinct.
    // The output thread alone writes the head, the decoding side the tail.
    std::atomic<std::uint64_t> m_head{0};
    std::atomic<std::uint64_t> m_tail{0};
    std::vector<float> m_decoded;

    sem_t m_wake{};
    std::thread m_decoder;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_decodedAll{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_endReported{false};
    std::optional<QString> m_decodeError; // written before m_decodedAll, by the decoding side only
    std::unique_ptr<AudioDevice> m_output;
};

} // namespace fileplayer

std::unique_ptr<FilePlayer> FilePlayer::make(AudioSession& session, const QString& path) {
    return std::make_unique<fileplayer::StreamFilePlayer>(session, path);
}

} // namespace platform
