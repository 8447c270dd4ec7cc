#pragma once

// The harmony-side musical content of one workspace: the harmony, the strum pattern, the
// rhythmic gate and the sound options kept with them. A plain value; the audio engine gets a copy.

#include "Common/JsonFwd.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"
#include "Veltrane/Drums/ZaveGrooveStyle.h"
#include "Veltrane/Guitar/ZaveRhythmGate.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Harmony/ZaveKeyboardTone.h"

#include <optional>

struct ZaveComposition {
    ZaveHarmony harmony;
    ZaveStrumPattern strum = ZaveStrumPattern::makeDefault();
    ZaveRhythmGate gate;
    std::optional<ZaveBuiltInDrumKit> builtInDrumKit;
    std::optional<ZaveGrooveStyle> grooveStyle;
    std::optional<double> grooveDetail;
    std::optional<qint64> grooveVariation;
    std::optional<double> harmonyFeelMilliseconds;
    std::optional<bool> progressionPluckIsStrummed;
    std::optional<ZaveKeyboardTone> keyboardTone;
    std::optional<bool> usesGuitarRecordings;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("harmony", &ZaveComposition::harmony),
                          field("strum", &ZaveComposition::strum),
                          field("gate", &ZaveComposition::gate),
                          field("builtInDrumKit", &ZaveComposition::builtInDrumKit),
                          field("grooveStyle", &ZaveComposition::grooveStyle),
                          field("grooveDetail", &ZaveComposition::grooveDetail),
                          field("grooveVariation", &ZaveComposition::grooveVariation),
                          field("harmonyFeelMilliseconds", &ZaveComposition::harmonyFeelMilliseconds),
                          field("progressionPluckIsStrummed", &ZaveComposition::progressionPluckIsStrummed),
                          field("keyboardTone", &ZaveComposition::keyboardTone),
                          field("usesGuitarRecordings", &ZaveComposition::usesGuitarRecordings)};
    }
    bool operator==(const ZaveComposition& other) const { return common::json::equalFields(*this, other); }

    // Throws ZaveGrooveError with the first failure: harmony, strum, gate, then the sound options.
    void validate() const;

    static ZaveComposition fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
