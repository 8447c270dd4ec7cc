#pragma once

// What every teacher record is built from: dates as the paired Mac writes them (seconds since
// 1 January 2001, kept as that number so they round-trip exactly), text compared by canonical
// equivalence, and counts of user-perceived characters.

#include "Common/JsonFwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <compare>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

struct TeacherDate {
    // Seconds since 2001-01-01T00:00:00Z; fractions kept.
    double seconds = 0;

    // A NaN never equals anything, as for every number in these records.
    bool operator==(const TeacherDate&) const = default;
    std::partial_ordering operator<=>(const TeacherDate&) const = default;

    static TeacherDate fromDateTime(const QDateTime& moment);
    QDateTime toDateTime() const;
    // Now, on the injectable clock.
    static TeacherDate now();
};

template <>
struct common::json::Codec<TeacherDate> {
    static TeacherDate decode(const Value& v);
    static Value encode(const TeacherDate& d);
};

namespace teachertext {

// Canonical equivalence: "é" written as one code point equals e + combining accent.
bool same(const QString& a, const QString& b);

// Number of user-perceived characters (extended grapheme clusters).
qsizetype count(const QString& text);

// White space and line breaks removed at both ends.
QString trimmed(const QString& text);

// The last `count` user-perceived characters.
QString suffixCharacters(const QString& text, qsizetype count);

} // namespace teachertext

// Memberwise equality over a record's fields, with canonical equivalence for every text at any
// depth. A record writes `auto tied() const { return std::tie(...); }` and compares with
// teacherequal::same(tied(), other.tied()).
namespace teacherequal {

inline bool same(const QString& a, const QString& b) { return teachertext::same(a, b); }

template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || same(*a, *b);
}

template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

template <class T>
bool same(const QList<T>& a, const QList<T>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

template <class K, class V>
bool same(const std::map<K, V>& a, const std::map<K, V>& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (!same(i->first, j->first) || !same(i->second, j->second))
            return false;
    return true;
}

template <class... T>
bool same(const std::tuple<const T&...>& a, const std::tuple<const T&...>& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (same(std::get<I>(a), std::get<I>(b)) && ...);
    }(std::index_sequence_for<T...>{});
}

} // namespace teacherequal
