/*
 * Shares small helpers among the harmony tests: collecting suggestion labels in order and building
 * a harmony from a bare list of degrees.
 */
#pragma once

#include "support/TestSupport.h"

#include "Veltrane/Drums/ZaveGrooveError.h"
#include "Veltrane/Harmony/ZaveHarmony.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>


namespace harmonytest {

using testsupport::outcome;

inline std::vector<QString> labels(const std::vector<ZaveHarmonySuggestion>& list) {
    std::vector<QString> out;
    for (const auto& s : list)
        out.push_back(s.label);
    return out;
}

// A harmony whose progression is the given degrees, one bar each.
inline ZaveHarmony withDegrees(std::initializer_list<int> degrees) {
    ZaveHarmony h;
    // A new harmony already holds four default steps, so they go before the given ones are added.
    h.progressionSteps.clear();
    for (int d : degrees)
        h.progressionSteps.push_back(ZaveProgressionStep::make(d));
    return h;
}

} // namespace harmonytest
