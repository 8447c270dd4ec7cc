#include "Veltrane/Harmony/ZaveComposition.h"

#include "Common/Json.h"
#include "Veltrane/Harmony/HarmonyInvalid.h"

#include <cmath>

namespace cj = common::json;

void ZaveComposition::validate() const {
    harmony.validate();
    strum.validate();
    gate.validate();
    if (grooveDetail && !(std::isfinite(*grooveDetail) && *grooveDetail >= 0 && *grooveDetail <= 100))
        harmonyInvalid("Groove detail must be between 0 and 100");
    if (grooveVariation && (*grooveVariation < 0 || *grooveVariation > 1000000))
        harmonyInvalid("Invalid groove variation");
    if (harmonyFeelMilliseconds
        && !(std::isfinite(*harmonyFeelMilliseconds) && std::fabs(*harmonyFeelMilliseconds) <= 45))
        harmonyInvalid("Harmony feel must be between -45 and 45 milliseconds");
}

ZaveComposition ZaveComposition::fromJson(const cj::Value& v) {
    cj::requireObject(v);
    ZaveComposition c;
    c.harmony = cj::required<ZaveHarmony>(v, "harmony");
    c.strum = cj::required<ZaveStrumPattern>(v, "strum");
    c.gate = cj::required<ZaveRhythmGate>(v, "gate");
    c.builtInDrumKit = cj::optional<ZaveBuiltInDrumKit>(v, "builtInDrumKit");
    c.grooveStyle = cj::optional<ZaveGrooveStyle>(v, "grooveStyle");
    c.grooveDetail = cj::optional<double>(v, "grooveDetail");
    c.grooveVariation = cj::optional<qint64>(v, "grooveVariation");
    c.harmonyFeelMilliseconds = cj::optional<double>(v, "harmonyFeelMilliseconds");
    c.progressionPluckIsStrummed = cj::optional<bool>(v, "progressionPluckIsStrummed");
    c.keyboardTone = cj::optional<ZaveKeyboardTone>(v, "keyboardTone");
    c.usesGuitarRecordings = cj::optional<bool>(v, "usesGuitarRecordings");
    return c;
}

cj::Value ZaveComposition::toJson() const {
    cj::Value v = {{"harmony", harmony.toJson()}, {"strum", strum.toJson()}, {"gate", gate.toJson()}};
    cj::putOptional(v, "builtInDrumKit", builtInDrumKit);
    cj::putOptional(v, "grooveStyle", grooveStyle);
    cj::putOptional(v, "grooveDetail", grooveDetail);
    cj::putOptional(v, "grooveVariation", grooveVariation);
    cj::putOptional(v, "harmonyFeelMilliseconds", harmonyFeelMilliseconds);
    cj::putOptional(v, "progressionPluckIsStrummed", progressionPluckIsStrummed);
    cj::putOptional(v, "keyboardTone", keyboardTone);
    cj::putOptional(v, "usesGuitarRecordings", usesGuitarRecordings);
    return v;
}
