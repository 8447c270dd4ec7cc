/*
 * Separates a stereo stream hop by hop, keeping only a sliding analysis window, one block of
 * spectra and one overlap-add accumulator per stem. Each block is analysed first, then handed to
 * the predictor once, then masked, resynthesised and written before the next block is read. The
 * window and the accumulators carry over between blocks, so block borders leave no seam in the
 * overlap. Reading runs ahead of writing by up to a block, and both totals must equal the
 * requested length at the end.
 */
#include "Veltrane/Stems/ZaveSeparationStream.h"

#include "Veltrane/Stems/ZaveSeparationFFT.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Failure = ZaveSeparationStream::Failure;

[[noreturn]] void fail(Failure kind) {
    throw ZaveSeparationStream::Error(kind, "ZaveSeparationStream.Failure", int(kind));
}

} // namespace

ZaveSeparationStream::Statistics ZaveSeparationStream::process(qint64 n, const Read& read, const Predict& predict,
                                                               const Write& write,
                                                               const CheckCancellation& checkCancellation) {
    if (n < 1 || n > maximumFrames)
        fail(Failure::invalidLength);
    const auto check = [&] {
        if (checkCancellation)
            checkCancellation();
    };
    ZaveSeparationFFT fft;

    constexpr int window = ZaveSeparationFFT::frameValues; // 8192 floats
    constexpr int quarter = 2 * hop;                       // 2048 floats
    std::vector<float> analysis(window, 0.0f);
    std::array<std::vector<float>, stemCount> accumulators;
    for (auto& a : accumulators)
        a.assign(window, 0.0f);
    ZaveSeparationFFT::Spectrum spectrum{std::vector<float>(ZaveSeparationFFT::spectrumValues),
                                         std::vector<float>(ZaveSeparationFFT::spectrumValues)};
    // Bins above the kept band stay zero in every stem.
    std::array<ZaveSeparationFFT::Spectrum, stemCount> stems;
    for (auto& s : stems)
        s = {std::vector<float>(ZaveSeparationFFT::spectrumValues, 0.0f),
             std::vector<float>(ZaveSeparationFFT::spectrumValues, 0.0f)};
    std::vector<float> resynthesised(window);

    // This is n plus the 4096 leading frames, divided by the hop and rounded up. For n = 2500 it
    // gives 7619 / 1024 = 7 analysis frames, all in one block.
    const qint64 frames = (n + 5119) / hop;
    const qint64 blocks = (frames + blockFrames - 1) / blockFrames;
    Statistics stats;
    qint64 readCount = 0;
    qint64 written = 0;

    for (qint64 b = 0; b < blocks; ++b) {
        check();
        const qint64 f0 = blockFrames * b;
        const int u = int(std::min<qint64>(blockFrames, frames - f0));
        std::vector<float> mixtureRe(size_t(u) * frameStride);
        std::vector<float> mixtureIm(size_t(u) * frameStride);
        // Blocks keep their full size for the predictor; in a short last block the rows from u
        // onwards stay zero.
        std::vector<float> magnitudes(blockSize, 0.0f);

        for (int h = 0; h < u; ++h) {
            check();
            fft.analyzeInto(analysis.data(), spectrum);
            const size_t at = size_t(h) * frameStride;
            for (int i = 0; i < frameStride; ++i) {
                const float re = spectrum.realPart[size_t(i)];
                const float im = spectrum.imaginaryPart[size_t(i)];
                mixtureRe[at + size_t(i)] = re;
                mixtureIm[at + size_t(i)] = im;
                const float magnitude = std::hypot(re, im);
                // Finite samples can still overflow in the transform or in the magnitude, so the
                // result is tested as well as the input.
                if (!std::isfinite(magnitude))
                    fail(Failure::invalidPCM);
                magnitudes[at + size_t(i)] = magnitude;
            }
            // The window is analysed before new samples enter, so the first frame is all zeros:
            // that is the leading pad. The ranges overlap, hence memmove. The cleared tail
            // supplies silence when the input ends; for n = 2500 the reads are 1024, 1024 and 452
            // frames, then none.
            std::memmove(analysis.data(), analysis.data() + quarter, sizeof(float) * (window - quarter));
            std::fill(analysis.begin() + (window - quarter), analysis.end(), 0.0f);
            const qint64 remaining = n - readCount;
            const qint64 count = remaining >= hop ? hop : std::max<qint64>(remaining, 0);
            if (count > 0) {
                const std::vector<float> got = read(count);
                if (qint64(got.size()) != 2 * count)
                    fail(Failure::invalidPCM);
                for (float v : got)
                    if (!std::isfinite(v))
                        fail(Failure::invalidPCM);
                std::copy(got.begin(), got.end(), analysis.begin() + (window - quarter));
                readCount += count;
                stats.largestRead = std::max(stats.largestRead, count);
            }
        }

        check();
        const std::vector<std::vector<float>> estimates = predict(magnitudes);
        ++stats.blocks;
        // The predictor is an arbitrary callback, so its sizes are checked before they are used as
        // indexes.
        if (estimates.size() != size_t(stemCount))
            fail(Failure::invalidEstimates);
        for (const auto& e : estimates)
            if (e.size() != size_t(blockSize))
                fail(Failure::invalidEstimates);

        for (int h = 0; h < u; ++h) {
            check();
            const size_t at = size_t(h) * frameStride;
            for (int i = 0; i < frameStride; ++i) {
                float v[stemCount];
                float squares = 0;
                for (int s = 0; s < stemCount; ++s) {
                    v[s] = estimates[size_t(s)][at + size_t(i)];
                    // A negative zero compares equal to zero and passes.
                    if (!std::isfinite(v[s]) || v[s] < 0.0f)
                        fail(Failure::invalidEstimates);
                    squares += v[s] * v[s];
                }
                const float denominator = squares + maskEpsilon;
                // Finite estimates can overflow when squared: 2e19 squared exceeds the largest
                // float.
                if (!std::isfinite(denominator))
                    fail(Failure::invalidEstimates);
                const float re = mixtureRe[at + size_t(i)];
                const float im = mixtureIm[at + size_t(i)];
                for (int s = 0; s < stemCount; ++s) {
                    // Each stem gets its share of the total energy, and a quarter of the epsilon
                    // in each numerator makes the four masks add up to 1, apart from rounding.
                    // Estimates 3, 1, 1, 1 give about 0.75 and three times 0.083; four zeros give
                    // 0.25 each instead of a division by zero. The mixture's phase is kept, since
                    // re and im are scaled alike.
                    const float mask = (v[s] * v[s] + maskEpsilon * 0.25f) / denominator;
                    stems[size_t(s)].realPart[size_t(i)] = re * mask;
                    stems[size_t(s)].imaginaryPart[size_t(i)] = im * mask;
                }
            }
            for (int s = 0; s < stemCount; ++s) {
                fft.synthesizeInto(stems[size_t(s)].realPart.data(), stems[size_t(s)].imaginaryPart.data(),
                                   resynthesised.data());
                float* o = accumulators[size_t(s)].data();
                for (int k = 0; k < window; ++k)
                    o[k] += resynthesised[size_t(k)];
            }

            // After this addition the first hop of the accumulator is final, because later frames
            // start at least one hop further on. Positions count the leading pad, so the first
            // four hops yield nothing. For n = 2500, p = 6144 ends at 6596 and writes the last 452
            // frames.
            const qint64 p = qint64(hop) * (f0 + h);
            const qint64 start = std::max<qint64>(p, leadingPad);
            const qint64 end = std::min<qint64>(n + leadingPad, p + hop);
            if (start < end) {
                std::array<std::vector<float>, stemCount> out;
                for (int s = 0; s < stemCount; ++s) {
                    const auto& o = accumulators[size_t(s)];
                    // Offsets are doubled because each frame holds two interleaved floats.
                    out[size_t(s)].assign(o.begin() + 2 * (start - p), o.begin() + 2 * (end - p));
                    for (float v : out[size_t(s)])
                        if (!std::isfinite(v))
                            fail(Failure::invalidEstimates);
                }
                write(out);
                written += end - start;
            }
            for (auto& o : accumulators) {
                // The shift must follow the write: it discards the finished hop and opens a zeroed
                // one for the next frame to add into.
                std::memmove(o.data(), o.data() + quarter, sizeof(float) * (window - quarter));
                std::fill(o.begin() + (window - quarter), o.end(), 0.0f);
            }
        }
    }
    check();
    // Both counts must match n, so a mistake in the padding or hop arithmetic ends in an error
    // instead of stems of the wrong length.
    if (readCount != n || written != n)
        fail(Failure::incompleteOutput);
    stats.framesRead = readCount;
    stats.framesWritten = written;
    return stats;
}
