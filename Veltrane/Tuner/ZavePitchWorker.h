#pragma once

// Keeps a sliding window of the last 4096 input samples and runs at most one pitch estimate
// at a time on its own thread. submit() is called from the audio thread and never waits for
// an estimate; results arrive on the worker thread, in order.

#include "ZavePitchDetector.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ZavePitchWorker {
public:
    using Result = std::function<void(const ZavePitchDetector::Estimate&)>;

    static constexpr std::size_t windowSize = 4096;

    explicit ZavePitchWorker(Result result);
    // Finishes an estimate already started or queued, then stops the thread.
    ~ZavePitchWorker();

    ZavePitchWorker(const ZavePitchWorker&) = delete;
    ZavePitchWorker& operator=(const ZavePitchWorker&) = delete;

    // One input buffer of non-interleaved float channels; only the first channel is used.
    void submit(const float* const* channels, int channelCount, int frameCount, double sampleRate);

private:
    void run();

    const Result m_result;

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stopping = false;
    std::vector<float> m_window;
    double m_windowRate = 0;

    // Handed to the thread while m_pending is set; written only while it is clear.
    std::vector<float> m_snapshot;
    double m_snapshotRate = 0;
    bool m_snapshotReady = false;

    std::thread m_thread;
};
