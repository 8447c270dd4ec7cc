#pragma once

#include <QString>

namespace batterlo::kiterrors {

// Throws the library's kit error (case invalid) with the sentence.
[[noreturn]] void invalid(const QString& message);

} // namespace batterlo::kiterrors
