/*
 * Converts planar float audio from one sample rate to another with FFmpeg's swresample, reached
 * through a table of functions. The constructor sets up the context, and each convert() call
 * writes into a buffer that the object owns and reuses. A failure at any step throws the same
 * user-facing error.
 */
#include "Veltrane/Platform/internal/PlanarResampler.h"

#include "Common/Error.h"
#include "Common/Ffmpeg.h"

#include <cmath>
#include <cstdint>

namespace platform {

namespace planarresampler {

[[noreturn]] void refuse() { throw common::UserFacingError(QStringLiteral("The audio could not be converted.")); }

} // namespace planarresampler

PlanarResampler::PlanarResampler(int channels, double fromRate, double toRate)
    : m_ff(common::ffmpeg::api()), m_channels(channels), m_planes(size_t(std::max(channels, 0))),
      m_writable(size_t(std::max(channels, 0))) {
    if (!m_ff)
        planarresampler::refuse();
    AVChannelLayout layout{};
    m_ff->av_channel_layout_default(&layout, channels);
    // A channel count of zero or less stops here, before swresample sees it. Both sides share
    // layout and format, so only the rate changes, rounded to whole hertz: 44099.6 becomes 44100.
    const bool made = channels > 0 &&
                      m_ff->swr_alloc_set_opts2(&m_context, &layout, AV_SAMPLE_FMT_FLTP, int(std::lround(toRate)),
                                                &layout, AV_SAMPLE_FMT_FLTP, int(std::lround(fromRate)), 0, nullptr) >= 0 &&
                      m_ff->swr_init(m_context) >= 0;
    m_ff->av_channel_layout_uninit(&layout);
    if (!made) {
        // The destructor does not run when a constructor throws, so the context has to be freed
        // here.
        m_ff->swr_free(&m_context);
        planarresampler::refuse();
    }
}

PlanarResampler::~PlanarResampler() { m_ff->swr_free(&m_context); }

int PlanarResampler::convert(const float* const* in, int frames) {
    // An upper bound on the frames this call can give, counting those held from earlier calls. A
    // null `in` drains that remainder.
    const int room = m_ff->swr_get_out_samples(m_context, in ? frames : 0);
    if (room < 0)
        planarresampler::refuse();
    if (room == 0)
        return 0;
    if (m_samples.size() < size_t(room) * size_t(m_channels))
        m_samples.resize(size_t(room) * size_t(m_channels));
    // Planes lie `room` samples apart, so the pointers are set anew each call: with 2 channels and
    // room for 512, the second starts at sample 512. The next convert() overwrites them.
    for (int c = 0; c < m_channels; ++c) {
        m_writable[size_t(c)] = m_samples.data() + size_t(c) * size_t(room);
        m_planes[size_t(c)] = m_writable[size_t(c)];
    }
    const int made = m_ff->swr_convert(m_context, reinterpret_cast<std::uint8_t**>(m_writable.data()), room,
                                 reinterpret_cast<const std::uint8_t**>(const_cast<const float**>(in)), in ? frames : 0);
    if (made < 0)
        planarresampler::refuse();
    return made;
}

} // namespace platform
