#pragma once

#include "support/TestSupport.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace practicetest {

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace practicetest
