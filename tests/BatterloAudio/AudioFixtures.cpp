/*
 * Writes a test file through libsndfile in blocks, from a callback or as silence, and gives one
 * result for opening, writing and closing.
 */
#include "AudioFixtures.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace audiofixtures {

bool write(const QString& path, const Container& container, int sampleRate, int channels, std::int64_t frames,
           const std::function<float(std::int64_t, int)>& sample) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = container.format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    constexpr std::int64_t kChunk = 1 << 16;
    // Zeroed once and left untouched when there is no callback, which gives the silence.
    std::vector<float> block(size_t(kChunk * channels), 0.0f);
    bool ok = true;
    for (std::int64_t done = 0; done < frames && ok;) {
        // The last block may be short: 200000 frames go out as three blocks of 65536 and one of
        // 3392.
        const std::int64_t n = std::min(kChunk, frames - done);
        if (sample) {
            for (std::int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    block[size_t(i * channels + c)] = sample(done + i, c);
        }
        if ((container.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
            // Whole 16-bit steps (x × 32768), so decoding gives the floats back exactly.
            std::vector<short> pcm(size_t(n * channels));
            // The clamp matters at full scale: 1.0 becomes 32768, one more than a short holds, and
            // is stored as 32767.
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = short(std::clamp(std::lrint(double(block[i]) * 32768.0), -32768L, 32767L));
            ok = sf_writef_short(file, pcm.data(), n) == n;
        } else {
            ok = sf_writef_float(file, block.data(), n) == n;
        }
        done += n;
    }
    // Closing stands first so that the file is closed even after a failed write.
    return sf_close(file) == 0 && ok;
}

} // namespace audiofixtures
