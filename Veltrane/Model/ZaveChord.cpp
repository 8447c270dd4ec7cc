/*
 * Converts chords to and from JSON through the list in ZaveChord::jsonFields().
 */
#include "Veltrane/Model/ZaveChord.h"

#include "Common/Json.h"

ZaveChord ZaveChord::fromJson(const common::json::Value& v) { return common::json::decodeFields<ZaveChord>(v); }

common::json::Value ZaveChord::toJson() const { return common::json::encodeFields(*this); }
