#include "Veltrane/Model/ZaveChord.h"

#include "Common/Json.h"

ZaveChord ZaveChord::fromJson(const common::json::Value& v) {
    return {common::json::required<int>(v, "root"), common::json::required<ZaveChordQuality>(v, "quality")};
}

common::json::Value ZaveChord::toJson() const { return {{"root", root}, {"quality", common::json::encode(quality)}}; }
