/*
 * Passes audio from one submitting thread to a worker thread through two lock-free rings, one of
 * samples and one of chunk records. The submitting side decides when an estimate is due and marks
 * that chunk; the worker replays chunks in order into a circular window and estimates at the
 * marked ones. Ring positions only grow and are reduced modulo capacity on access, so head minus
 * tail is the amount in use.
 */
#include "ZavePitchWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace pitchworker {

std::uint64_t threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1'000'000'000u + std::uint64_t(t.tv_nsec);
}

} // namespace pitchworker

// An empty Result must become an empty PlacedResult: a wrapping lambda would pass the worker's
// null check and then throw when called.
ZavePitchWorker::ZavePitchWorker(Result result)
    : ZavePitchWorker(result ? PlacedResult([result = std::move(result)](const ZavePitchDetector::Estimate& estimate,
                                                                         const Window&) { result(estimate); })
                             : PlacedResult()) {}

ZavePitchWorker::ZavePitchWorker(PlacedResult result)
    : m_result(std::move(result)), m_samples(sampleCapacity, 0.0f), m_window(windowSize, 0.0f),
      m_snapshot(windowSize, 0.0f) {
    sem_init(&m_wake, 0, 0);
    // Started last, since run() at once uses the semaphore and buffers set up above.
    m_thread = std::thread([this] { run(); });
}

ZavePitchWorker::~ZavePitchWorker() {
    m_stopping.store(true, std::memory_order_release);
    sem_post(&m_wake);
    m_thread.join();
    sem_destroy(&m_wake);
}

void ZavePitchWorker::submit(const float* const* channels, int channelCount, int frameCount, double sampleRate) noexcept {
    if (!channels || channelCount < 1 || !channels[0] || frameCount <= 0)
        return;
    const float* samples = channels[0];
    std::size_t frames = std::size_t(frameCount);
    if (frames > windowSize) {
        samples += frames - windowSize;
        frames = windowSize;
    }
    // A new rate restarts the window; NaN never equals anything, so it restarts too.
    if (!(sampleRate == m_producerRate)) {
        m_producerRate = sampleRate;
        m_producerFill = 0;
    }
    m_producerFill = std::min(windowSize, m_producerFill + frames);

    const std::uint64_t head = m_chunkHead.load(std::memory_order_relaxed);
    // The acquire loads pair with the worker's tail stores, so a slot is overwritten only after it
    // has been read.
    if (head - m_chunkTail.load(std::memory_order_acquire) >= chunkCapacity ||
        m_sampleHead + frames - m_sampleTail.load(std::memory_order_acquire) > sampleCapacity) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::size_t at = std::size_t(m_sampleHead % sampleCapacity);
    // A buffer may wrap: at position 65000, 1024 frames split into 536 at the end and 488 at the
    // start.
    const std::size_t first = std::min(frames, sampleCapacity - at);
    std::copy(samples, samples + first, m_samples.begin() + long(at));
    std::copy(samples + first, samples + frames, m_samples.begin());

    const bool starts = m_producerFill == windowSize && !m_pending.load(std::memory_order_acquire);
    // Set before the chunk is published; otherwise the worker could clear the flag first and it
    // would stay set, blocking later estimates.
    if (starts)
        m_pending.store(true, std::memory_order_release);
    m_chunks[head % chunkCapacity] = Chunk{m_sampleHead, std::uint32_t(frames), sampleRate, starts};
    m_sampleHead += frames;
    m_chunkHead.store(head + 1, std::memory_order_release);
    // Posting a semaphore neither locks nor waits.
    sem_post(&m_wake);
}

// Must not be called from the result callback, which runs before its own chunk counts as taken.
void ZavePitchWorker::drain() {
    const std::uint64_t target = m_chunkHead.load(std::memory_order_acquire);
    while (m_taken.load(std::memory_order_acquire) < target)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void ZavePitchWorker::run() {
    for (;;) {
        while (sem_wait(&m_wake) != 0 && errno == EINTR) {
        }
        takeChunks();
        // A buffer published after the pass above but before this load needs the second pass.
        if (m_stopping.load(std::memory_order_acquire)) {
            // Everything submitted before the stop is still taken in.
            takeChunks();
            return;
        }
    }
}

bool ZavePitchWorker::takeChunks() {
    bool any = false;
    std::uint64_t tail = m_chunkTail.load(std::memory_order_relaxed);
    while (tail < m_chunkHead.load(std::memory_order_acquire)) {
        const Chunk chunk = m_chunks[tail % chunkCapacity];
        if (!(chunk.rate == m_windowRate)) {
            m_windowRate = chunk.rate;
            m_windowStart = 0;
            m_windowFill = 0;
        }
        for (std::uint32_t i = 0; i < chunk.frames; ++i) {
            const float sample = m_samples[std::size_t((chunk.first + i) % sampleCapacity)];
            if (m_windowFill < windowSize) {
                m_window[(m_windowStart + m_windowFill) % windowSize] = sample;
                ++m_windowFill;
            } else {
                m_window[m_windowStart] = sample;
                m_windowStart = (m_windowStart + 1) % windowSize;
            }
        }
        // Both tails advance before the estimate, so submit() can reuse the space while it runs;
        // chunk is a copy for that reason.
        m_sampleTail.store(chunk.first + chunk.frames, std::memory_order_release);
        m_chunkTail.store(++tail, std::memory_order_release);
        if (chunk.startsEstimate) {
            // Dropped buffers count towards the producer's fill but never arrive here, so a marked
            // chunk can find the window short.
            if (m_windowFill == windowSize) {
                // Unrolls oldest first: with the start at 1024, 3072 samples come first, then the
                // remaining 1024.
                std::copy(m_window.begin() + long(m_windowStart), m_window.end(), m_snapshot.begin());
                std::copy(m_window.begin(), m_window.begin() + long(m_windowStart),
                          m_snapshot.begin() + long(windowSize - m_windowStart));
                const std::uint64_t before = pitchworker::threadCpuNanos();
                const auto estimate = ZavePitchDetector::estimate(m_snapshot, m_windowRate);
                m_cpuNanos.fetch_add(pitchworker::threadCpuNanos() - before, std::memory_order_relaxed);
                m_estimates.fetch_add(1, std::memory_order_relaxed);
                if (m_result) {
                    const std::uint64_t end = chunk.first + chunk.frames;
                    m_result(estimate, Window{end - windowSize, end});
                }
            }
            m_pending.store(false, std::memory_order_release);
        }
        // Stored after the callback, unlike the chunk tail, so drain() also waits for delivery.
        m_taken.store(tail, std::memory_order_release);
        any = true;
    }
    return any;
}
