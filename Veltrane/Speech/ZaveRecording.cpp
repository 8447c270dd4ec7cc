/*
 * Converts the recording types to and from JSON by way of the field list each type declares, and
 * picks the title a recording is shown under.
 */
#include "Veltrane/Speech/ZaveRecording.h"

#include "Common/Json.h"
#include "Common/Text.h"

namespace cj = common::json;

// The JSON follows jsonFields(), so a new member has to be listed there as well to be stored and
// read back.
ZaveTranscript ZaveTranscript::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveTranscript>(v); }

cj::Value ZaveTranscript::toJson() const { return common::json::encodeFields(*this); }

QString ZaveRecording::displayTitle() const {
    // Only the returned copy is trimmed; the stored title keeps its blanks.
    const QString trimmed = common::text::trimmed(title);
    if (!trimmed.isEmpty())
        return trimmed;
    return purpose == ZaveRecordingPurpose::lesson ? QStringLiteral("Lesson Wrap-up") : QStringLiteral("Idea");
}

ZaveRecording ZaveRecording::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveRecording>(v); }

cj::Value ZaveRecording::toJson() const { return common::json::encodeFields(*this); }

ZaveCaptureManifest ZaveCaptureManifest::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveCaptureManifest>(v); }

cj::Value ZaveCaptureManifest::toJson() const { return common::json::encodeFields(*this); }
