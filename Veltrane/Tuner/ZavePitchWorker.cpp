#include "ZavePitchWorker.h"

#include <algorithm>
#include <cstring>

ZavePitchWorker::ZavePitchWorker(Result result) : m_result(std::move(result)) {
    // Both buffers keep their storage, so no window allocates on the audio thread.
    m_window.reserve(windowSize);
    m_snapshot.resize(windowSize);
    m_thread = std::thread([this] { run(); });
}

ZavePitchWorker::~ZavePitchWorker() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ZavePitchWorker::submit(const float* const* channels, int channelCount, int frameCount, double sampleRate) {
    if (!channels || channelCount < 1 || !channels[0] || frameCount <= 0)
        return;
    const float* samples = channels[0];
    const std::size_t frames = std::size_t(frameCount);
    {
        std::lock_guard guard(m_lock);
        // A new rate restarts the window; NaN never equals anything, so it restarts too.
        if (!(sampleRate == m_windowRate)) {
            m_window.clear();
            m_windowRate = sampleRate;
        }
        if (frames >= windowSize) {
            m_window.assign(samples + (frames - windowSize), samples + frames);
        } else {
            const std::size_t overflow = m_window.size() + frames > windowSize ? m_window.size() + frames - windowSize : 0;
            m_window.erase(m_window.begin(), m_window.begin() + long(overflow));
            m_window.insert(m_window.end(), samples, samples + frames);
        }
        if (m_window.size() != windowSize || m_pending)
            return;
        m_pending = true;
        std::copy(m_window.begin(), m_window.end(), m_snapshot.begin());
        m_snapshotRate = m_windowRate;
        m_snapshotReady = true;
    }
    m_wake.notify_one();
}

void ZavePitchWorker::run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_snapshotReady || m_stopping; });
        if (!m_snapshotReady)
            return;
        m_snapshotReady = false;
        const double rate = m_snapshotRate;
        lock.unlock();
        const auto estimate = ZavePitchDetector::estimate(m_snapshot, rate);
        if (m_result)
            m_result(estimate);
        lock.lock();
        m_pending = false;
    }
}
