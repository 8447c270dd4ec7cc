#pragma once

// One description per record: its members, each with its JSON key, in the order the record
// declares them. The description drives the tree coding (encodeFields/decodeFields in
// Common/Json.h), the text coding (writeTo/readFrom in Common/JsonStream.h) and equality
// (equalFields), so the three cannot drift apart. A record describes itself with
//
//   static constexpr auto jsonFields() {
//       using common::json::field;
//       return std::tuple{field("id", &Record::id), field("note", &Record::note), ...};
//   }
//
// A std::optional member is an optional key (absent when empty, null reads as absent); any
// other member is required. Decoding applies no defaults: the record is built from what was
// read, so its default member initializers (fresh ids, the clock) never run. Every member
// must be described, in declaration order (checked when the coding is compiled, and by the
// Store tests for order).

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace common::json {

// A member written with a coding of its own: C provides static encode/decode (tree) and
// write/read (text) for the member's type.
template <class R, class M, class C = void>
struct Field {
    using Record = R;
    using Member = M;
    using Coding = C;
    std::string_view name;
    M R::*member;
};

template <class C = void, class R, class M>
constexpr Field<R, M, C> field(std::string_view name, M R::*member) {
    return {name, member};
}

// An object keyed by text held as std::map<QString, V>, each value coded by V's coding (or
// as V codes itself when void). Errors read "<key>: expected an object" and
// "<key>.<member>: ..."; keys are written as UTF-8 in byte order, of two keys with the same
// UTF-8 the later one.
template <class ValueCoding = void>
struct KeyedObject {};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class C>
struct IsKeyed : std::false_type {};
template <class V>
struct IsKeyed<KeyedObject<V>> : std::true_type {};

// Converts to anything: counts the members an aggregate can be braced with.
struct AnyMember {
    template <class U>
    operator U() const;
};
template <class T, size_t... I>
constexpr bool bracesWith(std::index_sequence<I...>) {
    return requires { T{(void(I), AnyMember{})...}; };
}
template <class T, size_t N = 0>
constexpr size_t memberCount() {
    if constexpr (bracesWith<T>(std::make_index_sequence<N + 1>{}))
        return memberCount<T, N + 1>();
    else
        return N;
}

} // namespace detail

template <class T>
concept Described = requires { T::jsonFields(); };

template <class T>
inline constexpr auto fieldsOf = T::jsonFields();

template <class T>
inline constexpr size_t fieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(fieldsOf<T>)>>;

namespace detail {

template <class T>
constexpr std::array<std::string_view, fieldCount<T>> fieldNames() {
    return std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, fieldsOf<T>);
}

// The fields in key order (byte order of the UTF-8 keys, which write() uses for objects).
template <class T>
constexpr std::array<size_t, fieldCount<T>> keyOrder() {
    const auto names = fieldNames<T>();
    std::array<size_t, fieldCount<T>> order{};
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && names[order[j]] < names[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    return order;
}

// Keys a writer may put out without escaping or checking: letters, digits and '_'.
template <class T>
constexpr bool plainDistinctKeys() {
    const auto names = fieldNames<T>();
    for (std::string_view name : names) {
        if (name.empty())
            return false;
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                return false;
    }
    const auto order = keyOrder<T>();
    for (size_t i = 1; i < order.size(); ++i)
        if (names[order[i]] == names[order[i - 1]])
            return false;
    return true;
}

// Per field, its bit among the required ones (-1 for optional keys).
template <class T>
constexpr std::array<int, fieldCount<T>> requiredBits() {
    std::array<int, fieldCount<T>> bits{};
    int next = 0;
    size_t i = 0;
    std::apply([&](const auto&... f) { ((bits[i++] = IsOptional<typename std::remove_cvref_t<decltype(f)>::Member>::value ? -1 : next++), ...); },
               fieldsOf<T>);
    return bits;
}

template <class T>
constexpr size_t requiredCount() {
    size_t n = 0;
    for (int bit : requiredBits<T>())
        n += bit >= 0 ? 1 : 0;
    return n;
}

template <class T>
constexpr std::array<std::string_view, requiredCount<T>()> requiredNames() {
    std::array<std::string_view, requiredCount<T>()> out{};
    const auto names = fieldNames<T>();
    const auto bits = requiredBits<T>();
    for (size_t i = 0; i < names.size(); ++i)
        if (bits[i] >= 0)
            out[size_t(bits[i])] = names[i];
    return out;
}

template <class T>
constexpr bool checkDescription() {
    static_assert(std::is_aggregate_v<T>, "a described record is built from its members");
    static_assert(fieldCount<T> == memberCount<T>(), "every member of a described record has a field, in order");
    static_assert(plainDistinctKeys<T>(), "a record's keys are distinct letters, digits and '_'");
    static_assert(requiredCount<T>() <= 64, "at most 64 required keys");
    return true;
}

} // namespace detail

template <class T>
inline constexpr auto keyOrderOf = detail::keyOrder<T>();
template <class T>
inline constexpr auto requiredBitsOf = detail::requiredBits<T>();
template <class T>
inline constexpr auto requiredNamesOf = detail::requiredNames<T>();

// Member by member, as the description lists them.
template <Described T>
bool equalFields(const T& a, const T& b) {
    static_assert(detail::checkDescription<T>());
    return std::apply([&](const auto&... f) { return ((a.*f.member == b.*f.member) && ...); }, fieldsOf<T>);
}

} // namespace common::json
