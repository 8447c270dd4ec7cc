#pragma once

// Picks the one guitar grip shown for a chord, honouring a preference for open chords or for
// E- and A-rooted barre grips and an optional bass note. Deterministic, so callers can store
// the index of the chosen grip.

#include "ZaveGuitarShape.h"

#include <QString>
#include <optional>
#include <vector>

struct ZaveLessonGuitarVoicings {
    struct Choice {
        ZaveGuitarShape shape;
        bool matchedPreference = false;
        bool operator==(const Choice&) const = default;
    };

    // preference: "Automatic", "Open / easy", "E-root barre" or "A-root barre"; any other
    // text is accepted and matches none of them.
    static std::optional<Choice> choose(int root, const std::vector<int>& pcs, const QString& preference,
                                        std::optional<int> bass = std::nullopt, bool strictBarre = false);
};
