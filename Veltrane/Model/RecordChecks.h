#pragma once

// Helpers of the record checks that refuse a saved document with a short reason.

#include "Veltrane/Model/ZaveStoreError.h"

#include <QString>

#include <set>
#include <type_traits>

namespace recordcheck {

[[noreturn]] inline void invalid(const char* reason) { throw ZaveStoreError::invalidDocument(QString::fromUtf8(reason)); }

// No two elements of `list` share key(element).
template <class List, class Key>
bool allDistinct(const List& list, Key key) {
    std::set<std::decay_t<decltype(key(*std::begin(list)))>> seen;
    for (const auto& e : list)
        if (!seen.insert(key(e)).second)
            return false;
    return true;
}

// No two elements of `list` share an id.
template <class List>
bool distinctIDs(const List& list) {
    return allDistinct(list, [](const auto& e) { return e.id; });
}

} // namespace recordcheck
