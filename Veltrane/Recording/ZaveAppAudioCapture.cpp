/*
 * Streams audio buffers into a capture file as float samples, keeping a frame count and a peak
 * level for readers. append hands each buffer to the file, then updates two atomics, which read
 * returns with the file's failure state. append takes no lock and relies on an atomic open flag,
 * while read, close and drain share a mutex.
 */
#include "Veltrane/Recording/ZaveAppAudioCapture.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

QString appCaptureLocalPath(const QString& url) {
    return url.startsWith(QLatin1String("file:")) ? QUrl(url).toLocalFile() : url;
}

platform::CaptureFileFormat appCaptureFormat(const audio::AudioFormat& format) {
    return {format.sampleRate, format.channels, platform::CaptureFileFormat::Encoding::float32};
}

} // namespace

ZaveAppAudioCapture::ZaveAppAudioCapture(const QString& url, const audio::AudioFormat& format,
                                         platform::CaptureFile::Options options)
    : m_file(std::make_unique<platform::CaptureFile>(appCaptureLocalPath(url), appCaptureFormat(format), options)),
      m_rate(format.sampleRate) {
    m_file->beginInput(format.sampleRate);
}

ZaveAppAudioCapture::~ZaveAppAudioCapture() { close(); }

std::shared_ptr<ZaveAppAudioSink> ZaveAppAudioCapture::make(const QString& url, const audio::AudioFormat& format) {
    return std::make_shared<ZaveAppAudioCapture>(url, format);
}

void ZaveAppAudioCapture::append(const audio::AudioBuffer& buffer) noexcept {
    if (!m_open.load(std::memory_order_acquire))
        return;
    const int channels = buffer.format().channels;
    const std::uint32_t frames = buffer.frameLength();
    const float* planes[8] = {};
    for (int c = 0; c < std::min(channels, 8); ++c)
        planes[c] = buffer.channel(c);
    // A refused push leaves count and peak unchanged. An accepted stereo buffer of 480 frames adds
    // 480, not 960.
    if (!m_file->push(planes, std::min(channels, 8), frames))
        return;
    m_frames.fetch_add(frames, std::memory_order_relaxed);
    // The peak of this buffer alone: the meter falls with the sound.
    float peak = 0;
    for (int c = 0; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    m_peak.store(peak, std::memory_order_relaxed);
}

ZaveAppAudioCapture::Reading ZaveAppAudioCapture::read() const {
    std::lock_guard guard(m_lock);
    // The two relaxed loads are independent, so count and peak can come from different buffers.
    return {m_frames.load(std::memory_order_relaxed), m_rate, m_peak.load(std::memory_order_relaxed), m_file->failure()};
}

void ZaveAppAudioCapture::close() {
    std::lock_guard guard(m_lock);
    // Cleared before the file closes, so later append calls return early. The destructor repeats
    // this after an explicit close.
    m_open.store(false, std::memory_order_release);
    m_file->close();
}

void ZaveAppAudioCapture::drain() {
    std::lock_guard guard(m_lock);
    m_file->drain();
}
