/*
 * Converts a hit to and from a JSON object with six keys, the same in both directions, so a field
 * added to one method must be added to the other or it is lost or fails to load.
 */
#include "BatterloCore/Onsets/HitCandidate.h"

#include "Common/Json.h"

namespace batterlo {

namespace json = common::json;

HitCandidate HitCandidate::fromJson(const json::Value& v) {
    json::requireObject(v);
    HitCandidate h;
    h.id = json::required<std::int64_t>(v, "id");
    h.onset = json::required<double>(v, "onset");
    h.start = json::required<double>(v, "start");
    h.end = json::required<double>(v, "end");
    h.isolation = json::required<double>(v, "isolation");
    h.peak = json::required<double>(v, "peak");
    return h;
}

json::Value HitCandidate::toJson() const {
    json::Value v = json::Value::object();
    v["id"] = id;
    v["onset"] = onset;
    v["start"] = start;
    v["end"] = end;
    v["isolation"] = isolation;
    v["peak"] = peak;
    return v;
}

} // namespace batterlo
