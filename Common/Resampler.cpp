/*
 * Runs planar float audio through a libswresample context that a Resampler owns. The constructor
 * checks the rates, turns them into whole numbers and starts the context; convert() then feeds it
 * and leaves the result in a buffer that the next call reuses. convertWhole() takes one channel
 * through the full sequence, flushing at the end for what the filter held back.
 */
#include "Common/Resampler.h"

#include "Common/Error.h"
#include "Common/Ffmpeg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace common {

namespace resampler {

[[noreturn]] void refuse() { throw common::UserFacingError(QStringLiteral("The audio could not be converted.")); }

// Whole rates whose ratio is the rates' ratio: the rates themselves when they are whole,
// otherwise both scaled up until the ratio holds to better than a millionth of a cent.
std::pair<int, int> wholeRates(double from, double to) {
    if (from == std::round(from) && to == std::round(to))
        return {int(from), int(to)};
    // From 22050.5 to 44101, the larger rate becomes 2^30 = 1073741824 and the smaller 536870912,
    // so both fit an int. The constructor's range of 1 to 1e7 keeps the smaller above zero.
    const double scale = double(1 << 30) / std::max(from, to);
    return {int(std::llround(from * scale)), int(std::llround(to * scale))};
}

} // namespace resampler

// The vectors are sized before the body can refuse a negative channel count, so it counts as 0
// here.
Resampler::Resampler(int channels, double fromRate, double toRate, Quality quality)
    : m_ff(common::ffmpeg::api()), m_channels(channels), m_planes(size_t(std::max(channels, 0))),
      m_writable(size_t(std::max(channels, 0))) {
    // The form !(rate >= 1) refuses NaN as well.
    if (!m_ff || channels <= 0 || !(fromRate >= 1) || !(toRate >= 1) || !std::isfinite(fromRate) ||
        !std::isfinite(toRate) || fromRate > 1e7 || toRate > 1e7)
        resampler::refuse();
    const auto [from, to] = quality == Quality::high
                                ? resampler::wholeRates(fromRate, toRate)
                                : std::pair<int, int>{int(std::lround(fromRate)), int(std::lround(toRate))};
    AVChannelLayout layout{};
    m_ff->av_channel_layout_default(&layout, channels);
    bool made = m_ff->swr_alloc_set_opts2(&m_context, &layout, AV_SAMPLE_FMT_FLTP, to, &layout, AV_SAMPLE_FMT_FLTP,
                                          from, 0, nullptr) >= 0;
    // These options must be set before swr_init(), which builds the filter from them.
    if (made && quality == Quality::high)
        made = m_ff->av_opt_set_int(m_context, "resampler", SWR_ENGINE_SOXR, 0) >= 0 &&
               m_ff->av_opt_set_int(m_context, "precision", 28, 0) >= 0;
    made = made && m_ff->swr_init(m_context) >= 0;
    m_ff->av_channel_layout_uninit(&layout);
    // The destructor does not run when a constructor throws, so the context is freed here.
    if (!made) {
        m_ff->swr_free(&m_context);
        resampler::refuse();
    }
}

Resampler::~Resampler() { m_ff->swr_free(&m_context); }

int Resampler::convert(const float* const* in, int frames) {
    const int room = m_ff->swr_get_out_samples(m_context, in ? frames : 0);
    if (room < 0)
        resampler::refuse();
    if (room == 0)
        return 0;
    if (m_samples.size() < size_t(room) * size_t(m_channels))
        m_samples.resize(size_t(room) * size_t(m_channels));
    // Planes lie `room` samples apart: with 2 channels and room for 100, channel 1 starts at
    // sample 100. The pointers are set again on each call because `room` varies and resize() may
    // move the buffer.
    for (int c = 0; c < m_channels; ++c) {
        m_writable[size_t(c)] = m_samples.data() + size_t(c) * size_t(room);
        m_planes[size_t(c)] = m_writable[size_t(c)];
    }
    const int made =
        m_ff->swr_convert(m_context, reinterpret_cast<std::uint8_t**>(m_writable.data()), room,
                          reinterpret_cast<const std::uint8_t**>(const_cast<const float**>(in)), in ? frames : 0);
    if (made < 0)
        resampler::refuse();
    return made;
}

std::vector<float> Resampler::convertWhole(const std::vector<float>& samples, double fromRate, double toRate) {
    Resampler resampler(1, fromRate, toRate, Quality::high);
    // 3 samples from 44100 to 48000 come to 3.27, so 4 are wanted.
    const auto wanted = std::size_t(std::ceil(double(samples.size()) * toRate / fromRate));
    std::vector<float> out;
    out.reserve(wanted + 64);
    constexpr std::size_t block = 16384;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        const float* plane = samples.data() + at;
        const int made = resampler.convert(&plane, int(std::min(block, samples.size() - at)));
        out.insert(out.end(), resampler.planes()[0], resampler.planes()[0] + made);
    }
    while (out.size() < wanted) {
        const int made = resampler.flush();
        if (made == 0)
            break;
        out.insert(out.end(), resampler.planes()[0], resampler.planes()[0] + made);
    }
    // Cuts any surplus or pads a shortfall with silence, so the length is exact.
    out.resize(wanted, 0.0f);
    return out;
}

} // namespace common
