/*
 * Checks, reads and writes a cached peak record, and cuts a slice around a pointed time from its
 * peaks. The slice search turns seconds into peak indices and back through one spacing value: it
 * moves the anchor to the loudest peak nearby, then walks forward to the decay that sets the tail.
 * When the peaks are missing, too coarse or too quiet, the pointed time and a one-second tail
 * stand.
 */
#include "Veltrane/AudioLibrary/ZaveWaveform.h"

#include "Common/Json.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <cmath>

namespace cj = common::json;

bool ZaveWaveform::matches(const ZaveAsset& asset) const {
    if (version != currentVersion || assetID != asset.id || byteCount != asset.byteCount || peaks.empty()
        || peaks.size() > maximumPeaks)
        return false;
    // One NaN or one value outside 0…1 rejects the whole record.
    return std::all_of(peaks.begin(), peaks.end(), [](float p) { return !std::isnan(p) && p >= 0 && p <= 1; });
}

// Ranges are not checked here, that is left to matches(). endsEarly is not read, so it stays
// false.
ZaveWaveform ZaveWaveform::fromJson(const cj::Value& v) {
    ZaveWaveform w;
    w.version = cj::required<qint64>(v, "version");
    w.assetID = cj::required<QUuid>(v, "assetID");
    w.byteCount = cj::required<qint64>(v, "byteCount");
    w.info = cj::required<ZaveAudioInfo>(v, "info");
    for (double p : cj::required<std::vector<double>>(v, "peaks"))
        w.peaks.push_back(float(p));
    return w;
}

cj::Value ZaveWaveform::toJson() const {
    cj::Value peakList = cj::Value::array();
    for (float p : peaks)
        peakList.push_back(double(p));
    return {{"version", version},
            {"assetID", cj::encode(assetID)},
            {"byteCount", byteCount},
            {"info", cj::encode(info)},
            {"peaks", std::move(peakList)}};
}

namespace ZaveAudioSlicing {

std::optional<ZaveAudioRegion> propose(double t, double d, const std::optional<ZaveWaveform>& waveform) {
    if (!std::isfinite(t) || !std::isfinite(d) || d < 0.1)
        return std::nullopt;
    double anchor = t < 0 ? 0 : std::min(t, d);
    double tail = 1.0;

    // Refine only with a waveform that resolves 50 ms or better.
    if (waveform && !waveform->peaks.empty()) {
        const auto& peaks = waveform->peaks;
        const auto n = qint64(peaks.size());
        // Seconds per peak: 441000 frames at 44100 Hz over 2000 peaks give 0.005. A zero rate
        // gives infinity or NaN, which the next test turns away.
        const double spacing = (double(waveform->info.frameCount) / waveform->info.sampleRate) / double(n);
        if (spacing > 0 && std::isfinite(spacing) && spacing <= 0.05) {
            // Clamp in floating point first, so a huge quotient never overflows the index.
            const double lowBound = std::max(0.0, std::trunc((anchor - 0.15) / spacing));
            const double highBound = std::min(double(n - 1), std::trunc((anchor + 0.15) / spacing));
            if (highBound >= lowBound) {
                const auto lo = qint64(lowBound), hi = qint64(highBound);
                qint64 p = lo;
                // The strict comparison keeps the earliest of equally loud peaks.
                for (qint64 i = lo + 1; i <= hi; ++i)
                    if (peaks[size_t(i)] > peaks[size_t(p)])
                        p = i;
                const float v = peaks[size_t(p)];
                if (!(double(v) <= 0.01)) {
                    anchor = double(p) * spacing;
                    // The decay is sought for at most 1.5 s after the peak.
                    const qint64 last = std::min(p + qint64(std::trunc(1.5 / spacing)), n - 1);
                    if (p < last) {
                        const float threshold = 0.2f * v;
                        for (qint64 i = p + 1; i <= last; ++i) {
                            const double elapsed = double(i - p) * spacing;
                            // Dips in the first 0.1 s are skipped, then the first peak under a
                            // fifth of the loudest ends the slice.
                            if (elapsed >= 0.1 && peaks[size_t(i)] < threshold) {
                                tail = elapsed;
                                break;
                            }
                        }
                    }
                }
            }
        }
    }

    double start = anchor - 0.025;
    if (start < 0)
        start = 0;
    // Pointing at 10 s in a 10 s recording gives 9.975, pulled back to 9.9 so that 0.1 s still
    // fits before the end.
    if (start > d - 0.1)
        start = d - 0.1;
    double end = std::max(start + 0.1, anchor + tail);
    if (end > d)
        end = d;
    return ZaveAudioRegion{common::uuids::make(), QStringLiteral("Slice"), start, end, std::nullopt};
}

} // namespace ZaveAudioSlicing
