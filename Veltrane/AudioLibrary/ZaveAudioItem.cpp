/*
 * Holds the range checks of the library's audio records and their JSON conversion. A region does
 * not know its file, so its check takes the file's length from the caller.
 */
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"

#include "Common/Json.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <cmath>

namespace cj = common::json;

bool zaveAudioSpanFits(double start, double end, double limit) {
    // The margin lets an end of 10.0000005 s pass for a 10 s limit, while 10.00001 s fails. Equal
    // bounds fail too, so an empty span is refused.
    return std::isfinite(start) && std::isfinite(end) && start >= 0 && start < end && end <= limit + 0.000001;
}

void ZaveAudioInfo::validate() const {
    // The rate is tested before length(), which divides by it, so a rate of 0 stops the chain
    // first.
    const bool valid = (channels == 1 || channels == 2) && frameCount > 0 && std::isfinite(sampleRate)
        && sampleRate >= 8000 && sampleRate <= 384000 && std::isfinite(length()) && length() <= 86400;
    if (!valid)
        throw ZaveStoreError::invalidDocument(QStringLiteral("Audio must decode as mono or stereo PCM"));
}

ZaveAudioInfo ZaveAudioInfo::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveAudioInfo>(v); }

cj::Value ZaveAudioInfo::toJson() const { return common::json::encodeFields(*this); }

void ZaveAudioRegion::validate(double duration) const {
    if (!zaveAudioSpanFits(start, end, duration))
        throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid audio region"));
}

ZaveAudioRegion ZaveAudioRegion::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveAudioRegion>(v); }

cj::Value ZaveAudioRegion::toJson() const { return common::json::encodeFields(*this); }

ZaveAudioItem ZaveAudioItem::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveAudioItem>(v); }

cj::Value ZaveAudioItem::toJson() const { return common::json::encodeFields(*this); }
