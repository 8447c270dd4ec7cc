#pragma once

#include "Veltrane/Drums/ZaveGrooveError.h"

#include <QString>

// The harmony, strum and gate checks all report through the groove error's `invalid` case.
[[noreturn]] inline void harmonyInvalid(const char* sentence) {
    throw ZaveGrooveError::invalid(QString::fromUtf8(sentence));
}
