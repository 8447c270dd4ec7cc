#pragma once

// Keeps a sliding window of the last 4096 input samples and runs at most one pitch estimate
// at a time on its own thread. submit() is called from the audio thread: it copies the buffer
// into a lock-free ring and posts a semaphore, so it never locks, allocates or waits. The
// worker thread keeps the window and runs the estimates; results arrive there, in order.
//
// An estimate starts for a buffer that fills the window (4096 samples at one rate) while no
// estimate is pending; buffers that arrive while one is pending only move the window on.

#include "ZavePitchDetector.h"

#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class ZavePitchWorker {
public:
    using Result = std::function<void(const ZavePitchDetector::Estimate&)>;
    // Where an estimate's window lies in the input: sample counts since the worker was made.
    struct Window {
        std::uint64_t first = 0;
        std::uint64_t end = 0;
    };
    using PlacedResult = std::function<void(const ZavePitchDetector::Estimate&, const Window&)>;

    static constexpr std::size_t windowSize = 4096;

    explicit ZavePitchWorker(Result result);
    explicit ZavePitchWorker(PlacedResult result);
    // Finishes every buffer already submitted (and the estimates they start), then stops the
    // thread.
    ~ZavePitchWorker();

    ZavePitchWorker(const ZavePitchWorker&) = delete;
    ZavePitchWorker& operator=(const ZavePitchWorker&) = delete;

    // One input buffer of non-interleaved float channels; only the first channel is used, and
    // of a buffer longer than the window only its last 4096 samples. Real-time safe.
    void submit(const float* const* channels, int channelCount, int frameCount, double sampleRate) noexcept;

    // Returns once everything submitted so far has been taken in and its estimates delivered.
    // For tests and benchmarks; never call it from the audio thread.
    void drain();

    // CPU time the worker's thread has spent in estimates, and how many it ran.
    double estimateCpuSeconds() const { return double(m_cpuNanos.load(std::memory_order_relaxed)) * 1e-9; }
    std::uint64_t estimates() const { return m_estimates.load(std::memory_order_relaxed); }

    // Buffers dropped because the worker fell more than the ring behind.
    std::uint64_t droppedBuffers() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    // One submitted buffer's place in the sample ring.
    struct Chunk {
        std::uint64_t first = 0; // ring position of its first sample
        std::uint32_t frames = 0;
        double rate = 0;
        bool startsEstimate = false;
    };

    static constexpr std::size_t sampleCapacity = 1u << 16; // about 1.4 s at 48 kHz
    static constexpr std::size_t chunkCapacity = 256;

    void run();
    bool takeChunks();

    const PlacedResult m_result;

    // Audio-thread side (one producer).
    std::uint64_t m_sampleHead = 0;
    double m_producerRate = 0;
    std::size_t m_producerFill = 0;

    // The rings: written by submit(), read by the worker.
    std::vector<float> m_samples;
    std::array<Chunk, chunkCapacity> m_chunks;
    std::atomic<std::uint64_t> m_chunkHead{0};
    std::atomic<std::uint64_t> m_chunkTail{0};
    std::atomic<std::uint64_t> m_sampleTail{0};
    // Set by submit() when a buffer starts an estimate, cleared by the worker when it is done.
    std::atomic<bool> m_pending{false};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_cpuNanos{0};
    std::atomic<std::uint64_t> m_estimates{0};

    // Worker side.
    std::vector<float> m_window; // circular, windowSize
    std::size_t m_windowStart = 0;
    std::size_t m_windowFill = 0;
    double m_windowRate = 0;
    std::vector<float> m_snapshot;

    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_taken{0}; // chunks fully handled, for drain()
    sem_t m_wake;
    std::thread m_thread;
};
