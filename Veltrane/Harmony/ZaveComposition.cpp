/*
 * Checks the musical parts in a fixed order, then the optional sound settings, and converts the
 * whole value to and from JSON through its field list.
 */
#include "Veltrane/Harmony/ZaveComposition.h"

#include "Common/Json.h"
#include "Veltrane/Harmony/HarmonyInvalid.h"

#include <cmath>

namespace cj = common::json;

void ZaveComposition::validate() const {
    harmony.validate();
    strum.validate();
    gate.validate();
    // An unset option passes. The accepted range is written out and negated, so NaN is refused
    // just as 100.5 is.
    if (grooveDetail && !(std::isfinite(*grooveDetail) && *grooveDetail >= 0 && *grooveDetail <= 100))
        harmonyInvalid("Groove detail must be between 0 and 100");
    if (grooveVariation && (*grooveVariation < 0 || *grooveVariation > 1000000))
        harmonyInvalid("Invalid groove variation");
    if (harmonyFeelMilliseconds
        && !(std::isfinite(*harmonyFeelMilliseconds) && std::fabs(*harmonyFeelMilliseconds) <= 45))
        harmonyInvalid("Harmony feel must be between -45 and 45 milliseconds");
}

ZaveComposition ZaveComposition::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveComposition>(v); }

cj::Value ZaveComposition::toJson() const { return common::json::encodeFields(*this); }
