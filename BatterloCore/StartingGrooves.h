#pragma once

// The built-in catalogue of 24 one-bar starting grooves in five categories, built in code
// on first use and kept (with the same note ids) for the rest of the process.

#include "BatterloCore/Groove.h"

#include <QString>
#include <vector>

namespace batterlo::StartingGrooves {

struct Entry {
    QString id; // equals the groove's title
    QString category;
    Groove groove;
};

// The 24 entries in catalogue order; the same list on every call.
const std::vector<Entry>& entries();
// The distinct categories in order of first appearance.
std::vector<QString> categories();

} // namespace batterlo::StartingGrooves
