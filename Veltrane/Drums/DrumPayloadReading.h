#pragma once

// What the kit and groove payload readers share.

#include "Common/Json.h"
#include "Veltrane/Drums/ZaveGrooveError.h"

namespace drumpayload {
using grooveerror::refuse;

// The member under key (null included), or nullptr when the object has none.
inline const common::json::Value* member(const common::json::Value& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
} // namespace drumpayload
