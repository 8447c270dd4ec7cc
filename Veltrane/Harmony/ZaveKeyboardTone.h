#pragma once

// The keys sound a composition chooses. Header-only so the audio code, which synthesises
// the electric piano, can share the one definition.

#include "Common/JsonFwd.h"

enum class ZaveKeyboardTone { warmPiano, electricPiano };

template <>
struct common::json::EnumTable<ZaveKeyboardTone> {
    static constexpr EnumEntry<ZaveKeyboardTone> entries[] = {{ZaveKeyboardTone::warmPiano, "warmPiano"},
                                                              {ZaveKeyboardTone::electricPiano, "electricPiano"}};
};
