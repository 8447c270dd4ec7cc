/*
 * Converts a practice task to and from a JSON value tree through shared generic helpers.
 */
#include "Veltrane/Store/ZavePracticeTask.h"
#include "Common/Json.h"

namespace cj = common::json;

ZavePracticeTask ZavePracticeTask::fromJson(const cj::Value& v) { return common::json::decodeFields<ZavePracticeTask>(v); }

cj::Value ZavePracticeTask::toJson() const { return common::json::encodeFields(*this); }
