#pragma once

// One JSON coding module for the whole code base.
//
// Reading is strict: a missing required key, a null required value or a value of the
// wrong type is a DecodingError; null for an optional key reads as absent; unknown keys
// are ignored; Booleans never read as numbers (nor numbers as Booleans); unsigned 64-bit
// values stay exact. Writing sorts the keys of every object in code-point order.

#include "Common/Error.h"
#include "Common/JsonFields.h"
#include "Common/JsonFwd.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace common::json {

// Value (Common/JsonFwd.h) is nlohmann::json, which keeps object keys in a std::map; UTF-8
// byte order equals code-point order, so every dump comes out sorted.

struct WriteOptions {
    bool pretty = false;
    bool escapeSlashes = false; // write "/" as "\/" (readers accept both)
};

// Serialises; throws DecodingError("Invalid JSON number") for NaN or infinities, which JSON cannot hold.
std::string write(const Value& value, WriteOptions options = {});
QByteArray writeBytes(const Value& value, WriteOptions options = {});

// Parses UTF-8 JSON text. Throws DecodingError on malformed text, invalid UTF-8 or nesting
// deeper than any of our formats needs (64 levels).
Value parse(std::string_view text);
Value parse(const QByteArray& bytes);

// Codec<T> tells how one type reads and writes. User types provide
//   static T fromJson(const Value&);   Value toJson() const;
template <class T, class Enable>
struct Codec {
    static T decode(const Value& v) { return T::fromJson(v); }
    static Value encode(const T& t) { return t.toJson(); }
};

[[noreturn]] void fail(const std::string& what);

template <class T>
T decode(const Value& v) { return Codec<T>::decode(v); }

template <class T>
Value encode(const T& t) { return Codec<T>::encode(t); }

// The value under key in an object; throws when v is not an object, the key is missing or null.
const Value& requireKey(const Value& object, std::string_view key);
// The value under key, or nullptr when the key is missing or null. Throws when v is not an object.
const Value* optionalKey(const Value& object, std::string_view key);
void requireObject(const Value& v);

template <class T>
T required(const Value& object, std::string_view key) {
    const Value& v = requireKey(object, key);
    try {
        return decode<T>(v);
    } catch (const DecodingError& e) {
        fail(std::string(key) + ": " + e.what());
    }
}

template <class T>
std::optional<T> optional(const Value& object, std::string_view key) {
    const Value* v = optionalKey(object, key);
    if (!v)
        return std::nullopt;
    try {
        return decode<T>(*v);
    } catch (const DecodingError& e) {
        fail(std::string(key) + ": " + e.what());
    }
}

// Writes key only when the optional holds a value (absent fields are left out, never null).
template <class T>
void putOptional(Value& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = encode<T>(*value);
}

// ---- built-in codecs ----

template <>
struct Codec<bool> {
    static bool decode(const Value& v);
    static Value encode(bool b) { return b; }
};

namespace detail {
std::int64_t decodeSigned(const Value& v);
std::uint64_t decodeUnsigned(const Value& v);
} // namespace detail

// Every integer type: whole numbers only (a number written "3.0" still counts), range-checked.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static I decode(const Value& v) {
        if constexpr (std::is_signed_v<I>) {
            const std::int64_t x = detail::decodeSigned(v);
            if (x < std::int64_t(std::numeric_limits<I>::min()) || x > std::int64_t(std::numeric_limits<I>::max()))
                fail("integer out of range");
            return I(x);
        } else {
            const std::uint64_t x = detail::decodeUnsigned(v);
            if (x > std::uint64_t(std::numeric_limits<I>::max()))
                fail("integer out of range");
            return I(x);
        }
    }
    static Value encode(I i) {
        if constexpr (std::is_signed_v<I>)
            return std::int64_t(i);
        else
            return std::uint64_t(i);
    }
};

template <>
struct Codec<double> {
    static double decode(const Value& v);
    static Value encode(double d) { return d; }
};

template <>
struct Codec<std::string> {
    static std::string decode(const Value& v);
    static Value encode(const std::string& s) { return s; }
};

template <>
struct Codec<QString> {
    static QString decode(const Value& v);
    static Value encode(const QString& s) { return s.toStdString(); }
};

// Dates: ISO 8601 with whole seconds in UTC ("2026-01-02T03:04:05Z").
template <>
struct Codec<QDateTime> {
    static QDateTime decode(const Value& v);
    static Value encode(const QDateTime& d);
};

// UUIDs: upper-case text inside JSON.
template <>
struct Codec<QUuid> {
    static QUuid decode(const Value& v);
    static Value encode(const QUuid& u);
};

template <class T>
struct Codec<std::vector<T>> {
    static std::vector<T> decode(const Value& v) {
        if (!v.is_array())
            fail("expected an array");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) {
            if (e.is_null())
                fail("null in array");
            out.push_back(Codec<T>::decode(e));
        }
        return out;
    }
    static Value encode(const std::vector<T>& list) {
        Value arr = Value::array();
        for (const auto& e : list)
            arr.push_back(Codec<T>::encode(e));
        return arr;
    }
};

template <class T>
struct Codec<QList<T>> {
    static QList<T> decode(const Value& v) {
        if (!v.is_array())
            fail("expected an array");
        QList<T> out;
        out.reserve(qsizetype(v.size()));
        for (const auto& e : v) {
            if (e.is_null())
                fail("null in array");
            out.push_back(Codec<T>::decode(e));
        }
        return out;
    }
    static Value encode(const QList<T>& list) {
        Value arr = Value::array();
        for (const auto& e : list)
            arr.push_back(Codec<T>::encode(e));
        return arr;
    }
};

// Sets are written as arrays in ascending order (std::set keeps them sorted).
template <class T>
struct Codec<std::set<T>> {
    static std::set<T> decode(const Value& v) {
        std::set<T> out;
        for (auto& e : Codec<std::vector<T>>::decode(v))
            out.insert(std::move(e));
        return out;
    }
    static Value encode(const std::set<T>& s) {
        Value arr = Value::array();
        for (const auto& e : s)
            arr.push_back(Codec<T>::encode(e));
        return arr;
    }
};

// Enumerations: by the raw strings of their EnumTable (Common/JsonFwd.h).
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static E decode(const Value& v) {
        if (!v.is_string())
            fail("expected a string");
        auto e = fromRawValue<E>(QString::fromStdString(v.get<std::string>()));
        if (!e)
            fail("unknown value \"" + v.get<std::string>() + "\"");
        return *e;
    }
    static Value encode(E e) { return rawValue(e).toStdString(); }
};

// ---- described records (Common/JsonFields.h) as trees ----

namespace detail {

template <class C, class V>
Value encodeValue(const V& v) {
    if constexpr (std::is_void_v<C>)
        return encode(v);
    else
        return C::encode(v);
}

template <class V, class C>
V decodeValue(const Value& v) {
    if constexpr (std::is_void_v<C>)
        return decode<V>(v);
    else
        return C::decode(v);
}

template <class C>
struct KeyedValueCoding;
template <class V>
struct KeyedValueCoding<KeyedObject<V>> {
    using type = V;
};

template <class R, class M, class C>
void encodeField(Value& out, const R& record, const Field<R, M, C>& f) {
    const M& m = record.*f.member;
    if constexpr (IsKeyed<C>::value) {
        Value object = Value::object();
        for (const auto& [key, value] : m)
            object[key.toStdString()] = encodeValue<typename KeyedValueCoding<C>::type>(value);
        out[std::string(f.name)] = std::move(object);
    } else if constexpr (IsOptional<M>::value) {
        if (m)
            out[std::string(f.name)] = encodeValue<C>(*m);
    } else {
        out[std::string(f.name)] = encodeValue<C>(m);
    }
}

template <class R, class M, class C>
M decodeField(const Value& v, const Field<R, M, C>& f) {
    if constexpr (IsKeyed<C>::value) {
        const Value& object = requireKey(v, f.name);
        if (!object.is_object())
            fail(std::string(f.name) + ": expected an object");
        M out;
        for (const auto& [key, value] : object.items()) {
            try {
                out[QString::fromStdString(key)] =
                    decodeValue<typename M::mapped_type, typename KeyedValueCoding<C>::type>(value);
            } catch (const DecodingError& e) {
                fail(std::string(f.name) + "." + key + ": " + e.what());
            }
        }
        return out;
    } else if constexpr (IsOptional<M>::value && std::is_void_v<C>) {
        return optional<typename M::value_type>(v, f.name);
    } else if constexpr (std::is_void_v<C>) {
        return required<M>(v, f.name);
    } else {
        const Value* value = nullptr;
        if constexpr (IsOptional<M>::value) {
            value = optionalKey(v, f.name);
            if (!value)
                return std::nullopt;
        } else {
            value = &requireKey(v, f.name);
        }
        try {
            return C::decode(*value);
        } catch (const DecodingError& e) {
            fail(std::string(f.name) + ": " + e.what());
        }
    }
}

} // namespace detail

// The record's tree: every required member, every optional one that holds a value.
template <Described T>
Value encodeFields(const T& record) {
    static_assert(detail::checkDescription<T>());
    Value out = Value::object();
    std::apply([&](const auto&... f) { (detail::encodeField(out, record, f), ...); }, fieldsOf<T>);
    return out;
}

// Members are decoded in the description's order, so the first broken one (in that order) is
// the one reported.
template <Described T>
T decodeFields(const Value& v) {
    static_assert(detail::checkDescription<T>());
    requireObject(v);
    return std::apply([&](const auto&... f) { return T{detail::decodeField(v, f)...}; }, fieldsOf<T>);
}

} // namespace common::json
