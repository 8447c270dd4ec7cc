#pragma once

// What a record's header needs of the JSON coding module (Common/Json.h): the value type by
// name, for fromJson/toJson declarations, and the raw-string tables of enumerations. Only
// the .cpp files that encode or decode include Common/Json.h and with it the full JSON
// library.

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// Records describe their members for the coding (field, KeyedObject, equalFields).
#include "Common/JsonFields.h"

#include <optional>
#include <vector>

namespace common::json {

using Value = nlohmann::json;

// Writing and reading JSON text without a tree of values (Common/JsonStream.h).
class TextReader;
class TextWriter;

// How one type reads and writes (defined in Common/Json.h).
template <class T, class Enable = void>
struct Codec;

// Enumerations coded as raw strings: specialise EnumTable<E> with a static
// `entries` array of {E, "raw"} pairs, in case order.
template <class E>
struct EnumTable;

template <class E>
struct EnumEntry {
    E value;
    const char* raw;
};

template <class E>
QString rawValue(E e) {
    for (const auto& entry : EnumTable<E>::entries)
        if (entry.value == e)
            return QString::fromUtf8(entry.raw);
    return {};
}

// Every case of an enumeration, in case order.
template <class E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& entry : EnumTable<E>::entries)
        out.push_back(entry.value);
    return out;
}

template <class E>
std::optional<E> fromRawValue(const QString& raw) {
    const QByteArray utf8 = raw.toUtf8();
    for (const auto& entry : EnumTable<E>::entries)
        if (utf8 == entry.raw)
            return entry.value;
    return std::nullopt;
}

} // namespace common::json
