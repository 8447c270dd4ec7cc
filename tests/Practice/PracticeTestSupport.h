/*
 * Adds a short UTF-8 to QString helper to the shared test support.
 */
#pragma once

#include "support/TestSupport.h"

#include <QString>

#include <ostream>


namespace practicetest {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace practicetest
