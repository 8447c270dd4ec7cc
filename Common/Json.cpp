/*
 * Turns a value tree into JSON text and back, and reads single values out of a tree under strict
 * type rules. Compact output streams through TextWriter, while pretty output is dumped by the JSON
 * library and then adjusted; parsing goes through TextReader. The key lookups and scalar decoders
 * below back the required, optional and Codec templates, which add the key's name to a failure as
 * it passes outward.
 */
#include "Common/Json.h"

#include "Common/JsonStream.h"

#include "Common/Dates.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace common::json {

// Declared [[noreturn]], so the decoders below can end in a call to it without returning a value.
void fail(const std::string& what) { throw DecodingError(QString::fromStdString(what)); }

namespace {

// Reject NaN and infinities before the writer turns them into "null".
void checkFinite(const Value& v) {
    switch (v.type()) {
    case Value::value_t::number_float:
        if (!std::isfinite(v.get<double>()))
            throw DecodingError(QStringLiteral("Invalid JSON number"));
        break;
    case Value::value_t::array:
    case Value::value_t::object:
        for (const auto& e : v)
            checkFinite(e);
        break;
    default:
        break;
    }
}

// The output size is known up front: "a/b/c" has 5 characters and 2 slashes, so 7 are reserved and
// the appends never reallocate.
std::string escapeSlashes(std::string text) {
    // "/" occurs in JSON output only inside strings, so a plain replacement is exact.
    const size_t count = size_t(std::count(text.begin(), text.end(), '/'));
    if (count == 0)
        return text;
    std::string out;
    out.reserve(text.size() + count);
    size_t from = 0;
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', from)) {
        out.append(text, from, at - from);
        out += "\\/";
        from = at + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

std::string write(const Value& value, WriteOptions options) {
    if (!options.pretty) {
        TextWriter writer(options);
        writer.value(value);
        return writer.takeString();
    }
    checkFinite(value);
    // The strict handler makes dump throw the library's own exception on invalid UTF-8 instead of
    // replacing or dropping the bytes.
    std::string text = value.dump(2, ' ', false, Value::error_handler_t::strict);
    if (options.escapeSlashes)
        text = escapeSlashes(std::move(text));
    return text;
}

QByteArray writeBytes(const Value& value, WriteOptions options) {
    if (!options.pretty) {
        TextWriter writer(options);
        writer.value(value);
        return writer.take();
    }
    // The pretty form goes through write(), so the finite check and slash escaping apply here too.
    const std::string text = write(value, options);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Value parse(std::string_view text) {
    TextReader reader(text);
    Value value = reader.value();
    reader.finish();
    return value;
}

Value parse(const QByteArray& bytes) { return parse(std::string_view(bytes.constData(), size_t(bytes.size()))); }

void requireObject(const Value& v) {
    if (!v.is_object())
        fail("expected an object");
}

// The result refers into object, so it must not outlive it.
const Value& requireKey(const Value& object, std::string_view key) {
    requireObject(object);
    auto it = object.find(key);
    if (it == object.end())
        fail("missing key \"" + std::string(key) + "\"");
    if (it->is_null())
        fail("null for required key \"" + std::string(key) + "\"");
    return *it;
}

const Value* optionalKey(const Value& object, std::string_view key) {
    requireObject(object);
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool Codec<bool>::decode(const Value& v) {
    if (!v.is_boolean())
        fail("expected a Boolean");
    return v.get<bool>();
}

std::int64_t detail::decodeSigned(const Value& v) {
    // is_number_integer() is also true for unsigned values, so those are excluded here and
    // range-checked below.
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Compared before the cast: 9223372036854775808 is one above the signed maximum and would
        // otherwise turn negative.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            fail("integer out of range");
        return std::int64_t(u);
    }
    if (v.is_number_float()) {
        // A whole number written with a fraction part ("3.0") still reads as an integer.
        const double d = v.get<double>();
        // The lower bound is -2^63, which a double holds exactly, so it is included. The upper one
        // is 2^63, one past the largest int64, so it is excluded; casting it would be undefined
        // behaviour. 3.0 gives 3, while 3.5 fails because trunc yields 3.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return std::int64_t(d);
        fail("expected an integer");
    }
    fail("expected an integer");
}

std::uint64_t detail::decodeUnsigned(const Value& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>();
    // Only signed storage gets here, such as a Value built from an int: 5 passes, -1 is out of
    // range.
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < 0)
            fail("integer out of range");
        return std::uint64_t(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The upper bound is 2^64, again excluded because it does not fit.
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d < 1.8446744073709552e19)
            return std::uint64_t(d);
    }
    fail("expected an unsigned integer");
}

double Codec<double>::decode(const Value& v) {
    // Integers are accepted as well, so 3 reads as 3.0; beyond 2^53 the conversion may round.
    if (!v.is_number())
        fail("expected a number");
    return v.get<double>();
}

std::string Codec<std::string>::decode(const Value& v) {
    if (!v.is_string())
        fail("expected a string");
    return v.get<std::string>();
}

QString Codec<QString>::decode(const Value& v) {
    if (!v.is_string())
        fail("expected a string");
    return QString::fromStdString(v.get_ref<const std::string&>());
}

QDateTime Codec<QDateTime>::decode(const Value& v) {
    if (!v.is_string())
        fail("expected a date string");
    // get_ref borrows the stored string, which avoids a copy before the conversion to QString.
    auto d = dates::parseISO8601(QString::fromStdString(v.get_ref<const std::string&>()));
    if (!d)
        fail("invalid date \"" + v.get<std::string>() + "\"");
    return *d;
}

Value Codec<QDateTime>::encode(const QDateTime& d) { return dates::formatISO8601(d).toStdString(); }

QUuid Codec<QUuid>::decode(const Value& v) {
    if (!v.is_string())
        fail("expected a UUID string");
    auto u = uuids::parse(QString::fromStdString(v.get_ref<const std::string&>()));
    // The rejected text is quoted in the message; read through required() under key "id", "x"
    // gives: id: invalid UUID "x".
    if (!u)
        fail("invalid UUID \"" + v.get<std::string>() + "\"");
    return *u;
}

Value Codec<QUuid>::encode(const QUuid& u) { return uuids::upper(u).toStdString(); }

} // namespace common::json
