#pragma once

#include "Veltrane/Session/ZaveStoreError.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace practicetest {

// The reason of the ZaveStoreError::invalidDocument that `f` throws, or none when it passes.
inline std::optional<QString> reasonOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        return e.reason();
    }
    return std::nullopt;
}

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace practicetest
