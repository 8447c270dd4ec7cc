#pragma once

// JSON straight to and from text, for the few records that are large enough for a tree of
// values to cost more than the file itself (the saved document and its timeline).
//
// TextWriter gives the very bytes write() gives for the same value. TextReader follows
// parse() and the decoders of Json.h rule for rule: strict UTF-8, unknown keys skipped, the
// last of two equal keys wins, a nesting limit. Types that do not stream themselves go
// through a small tree of their own, one element of a list at a time.

#include "Common/Json.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace common::json {

// Deeper nesting than any of our formats needs is refused while parsing, before it costs
// memory.
inline constexpr int maximumNesting = 64;

class TextWriter {
public:
    explicit TextWriter(WriteOptions options = {}, size_t expectedBytes = 0);
    // Writes into storage, emptied first: a buffer kept between writes keeps its pages.
    TextWriter(WriteOptions options, std::string&& storage);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Keys of one object must come in code-point order, as write() sorts them.
    void key(std::string_view utf8);
    // A key of letters, digits and '_' only, which needs no escaping; the caller has put its
    // keys in order already (a record's description, sorted when compiled).
    void plainKey(std::string_view name) {
        separate();
        char* out = room(name.size() + 3);
        out[0] = '"';
        std::memcpy(out + 1, name.data(), name.size());
        out[name.size() + 1] = '"';
        out[name.size() + 2] = ':';
        m_size += name.size() + 3;
        m_afterKey = true;
    }
    void string(const QString& text);
    void string(std::string_view utf8);
    void integer(std::int64_t n);
    void unsignedInteger(std::uint64_t n);
    // Throws DecodingError("Invalid JSON number") for NaN and infinities.
    void number(double d);
    void boolean(bool b);
    void null();
    // As Codec<QUuid> and Codec<QDateTime> write them, without a QString on the way.
    void uuid(const QUuid& u);
    void date(const QDateTime& d);
    // A tree, written as write() writes it.
    void value(const Value& v);
    // A value already in JSON form, as this writer would write it (see writeTo for enumerations).
    void json(std::string_view text) {
        separate();
        put(text.data(), text.size());
    }
    const WriteOptions& options() const { return m_options; }

    // From now on, progress(text written so far) is called each time the text has grown by
    // about `every` bytes since the last call (the view is valid during the call only): a
    // caller can pass on the first part of a large text while the rest is being written.
    // Whatever the callback throws comes out of the write that was under way.
    void reportProgress(size_t every, std::function<void(std::string_view)> progress);

    template <class T>
    void field(std::string_view name, const T& v);
    template <class T>
    void optionalField(std::string_view name, const std::optional<T>& v) {
        if (v)
            field(name, *v);
    }

    QByteArray take() const { return QByteArray(m_out.data(), qsizetype(m_size)); }
    std::string takeString() {
        m_out.resize(m_size);
        return std::move(m_out);
    }

private:
    void separate();
    void rawString(const char* data, size_t size);
    // One ASCII character that must be escaped.
    void escapeAscii(unsigned char c);

    // Room for n more bytes at the end of the text, without a check per byte while writing it.
    char* room(size_t n) {
        if (m_limit - m_size < n)
            grow(n);
        return m_out.data() + m_size;
    }
    // Makes room for n more bytes, and reports progress when the text has reached m_nextReport.
    void grow(size_t n);
    void put(char c) {
        *room(1) = c;
        ++m_size;
    }
    void put(const char* text, size_t n) {
        std::memcpy(room(n), text, n);
        m_size += n;
    }

    // The text is m_out's first m_size bytes; the rest is room already allocated and touched.
    std::string m_out;
    size_t m_size = 0;
    // Where room() next calls grow(): the end of m_out, or the next progress report if sooner.
    size_t m_limit = 0;
    size_t m_nextReport = SIZE_MAX;
    size_t m_reportEvery = 0;
    std::function<void(std::string_view)> m_progress;
    WriteOptions m_options;
    // Per open container: whether something was written in it yet, and (checked in debug
    // builds only) the last key.
    std::vector<char> m_hasItem;
    std::vector<std::string> m_lastKey;
    bool m_afterKey = false;
};

// Thrown for text that is not JSON at all; never prefixed with the key it was found under.
class SyntaxError : public DecodingError {
public:
    using DecodingError::DecodingError;
};

class TextReader {
public:
    enum class Kind { null, boolean, number, string, array, object };

    explicit TextReader(std::string_view text, int maxNesting = maximumNesting);

    // The kind of the next value; throws SyntaxError when none can start here.
    Kind peek();
    // Consumes a null when one comes next.
    bool takeNull();

    // Calls member(key) for each member of the object that comes next; member must consume
    // the value (skip() it when unknown). The key is valid until member returns. Not an
    // object: DecodingError("expected an object").
    template <class F>
    void readObject(F&& member);
    // Calls element() for each element of the array that comes next; element must consume it.
    template <class F>
    void readArray(F&& element);

    // The next string (DecodingError("expected a string") for other kinds).
    QString string();
    // The same as UTF-8, valid until the next read.
    std::string_view utf8();
    // As Codec<QUuid> and Codec<QDateTime> read them, with the same errors.
    QUuid uuid();
    QDateTime date();
    // The next value as a tree (no allocation for null, Booleans and numbers).
    Value value();
    // Passes over the next value, checking it as parse() would.
    void skip();
    // Only whitespace may follow.
    void finish();

private:
    [[noreturn]] void syntaxError() const;
    void skipSpace() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // The next significant character, or 0 at the end.
    char nextChar() {
        skipSpace();
        return m_at < m_end ? *m_at : '\0';
    }
    void enter();
    void leave() { --m_depth; }
    // After '{' or ',': the member's key and its colon.
    std::string_view memberKey();
    // The members or elements of the container of that kind that comes next, each read by item().
    template <class F>
    void readItems(Kind kind, char close, const char* expected, F&& item);
    // The text of the string token that comes next; escapes are decoded into buffer.
    std::string_view scanString(std::string& buffer);
    Value scanNumber();
    void scanLiteral(const char* word, size_t size);

    const char* m_at;
    const char* m_end;
    int m_depth = 0;
    int m_maxNesting;
    std::string m_buffer;    // decoded text of the last string value with escapes
    std::string m_keyBuffer; // decoded text of the last key with escapes
};

// ---- reading and writing any type ----

// The text coding of a record kept apart from the record, by the module that writes and reads
// it in bulk: specialise with static void write(TextWriter&, const T&) and static T
// read(TextReader&). The specialisation must be seen wherever writeTo/readFrom of T is used.
template <class T>
struct TextCodec;

namespace detail {
template <class T>
concept HasTextWriter = requires(const T& t, TextWriter& w) { TextCodec<T>::write(w, t); };
template <class T>
concept HasTextReader = requires(TextReader& r) {
    { TextCodec<T>::read(r) } -> std::same_as<T>;
};
template <class T>
concept WritesText = requires(const T& t, TextWriter& w) { t.writeJson(w); };
template <class T>
concept ReadsText = requires(TextReader& r) {
    { T::readJson(r) } -> std::same_as<T>;
};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};
template <class T>
struct IsSet : std::false_type {};
template <class T>
struct IsSet<std::set<T>> : std::true_type {};
} // namespace detail

template <Described T>
void writeFields(TextWriter& w, const T& record);
template <Described T>
T readFields(TextReader& r);

template <class T>
void writeTo(TextWriter& w, const T& v) {
    if constexpr (detail::WritesText<T>) {
        v.writeJson(w);
    } else if constexpr (Described<T>) {
        writeFields(w, v);
    } else if constexpr (detail::HasTextWriter<T>) {
        TextCodec<T>::write(w, v);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        w.uuid(v);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        w.date(v);
    } else if constexpr (detail::IsList<T>::value || detail::IsSet<T>::value) {
        w.beginArray();
        for (const auto& e : v)
            writeTo(w, e);
        w.endArray();
    } else if constexpr (std::is_same_v<T, QString>) {
        w.string(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.boolean(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.integer(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.unsignedInteger(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.number(v);
    } else if constexpr (std::is_enum_v<T>) {
        // Each case's text is escaped once, with and without escaped slashes.
        static const auto texts = [] {
            std::vector<std::array<std::string, 2>> out;
            for (const auto& entry : EnumTable<T>::entries) {
                std::array<std::string, 2> both;
                for (int slashes = 0; slashes < 2; ++slashes) {
                    TextWriter text({.escapeSlashes = slashes == 1});
                    text.string(std::string_view(entry.raw));
                    both[size_t(slashes)] = text.takeString();
                }
                out.push_back(std::move(both));
            }
            return out;
        }();
        const auto& entries = EnumTable<T>::entries;
        for (size_t i = 0; i < std::size(entries); ++i)
            if (entries[i].value == v)
                return w.json(texts[i][w.options().escapeSlashes ? 1 : 0]);
        w.string(std::string_view());
    } else {
        w.value(Codec<T>::encode(v));
    }
}

template <class T>
T readFrom(TextReader& r) {
    if constexpr (detail::ReadsText<T>) {
        return T::readJson(r);
    } else if constexpr (Described<T>) {
        return readFields<T>(r);
    } else if constexpr (detail::HasTextReader<T>) {
        return TextCodec<T>::read(r);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return r.uuid();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return r.date();
    } else if constexpr (detail::IsList<T>::value) {
        if (r.peek() != TextReader::Kind::array)
            fail("expected an array");
        T out;
        r.readArray([&] {
            if (r.takeNull())
                fail("null in array");
            out.push_back(readFrom<typename T::value_type>(r));
        });
        return out;
    } else if constexpr (detail::IsSet<T>::value) {
        T out;
        for (auto& e : readFrom<std::vector<typename T::value_type>>(r))
            out.insert(std::move(e));
        return out;
    } else if constexpr (std::is_same_v<T, QString>) {
        return r.string();
    } else if constexpr (std::is_enum_v<T>) {
        if (r.peek() != TextReader::Kind::string)
            fail("expected a string");
        const std::string_view raw = r.utf8();
        for (const auto& entry : EnumTable<T>::entries)
            if (raw == entry.raw)
                return entry.value;
        fail("unknown value \"" + std::string(raw) + "\"");
    } else {
        return Codec<T>::decode(r.value());
    }
}

template <class T>
void TextWriter::field(std::string_view name, const T& v) {
    key(name);
    writeTo(*this, v);
}

// The members an object must have, by bit, in the order their absence is reported.
struct RequiredMembers {
    std::uint64_t present = 0;
    std::uint64_t null = 0;
    // Throws "missing key" / "null for required key" for the first name whose bit is unset.
    void check(std::initializer_list<const char*> namesInBitOrder) const;
    void check(const std::string_view* namesInBitOrder, size_t count) const;
};

// Reads the value of a required member into out with read() (a null is remembered and
// reported by check()); errors inside are prefixed with the key, as required<T>() does.
template <class T, class Read>
void readRequiredBy(TextReader& r, std::string_view key, int bit, RequiredMembers& seen, T& out, Read&& read) {
    const std::uint64_t mask = std::uint64_t(1) << bit;
    if (r.takeNull()) {
        seen.null |= mask;
        seen.present &= ~mask;
        return;
    }
    try {
        out = read();
    } catch (const SyntaxError&) {
        throw;
    } catch (const DecodingError& e) {
        fail(std::string(key) + ": " + e.what());
    }
    seen.present |= mask;
    seen.null &= ~mask;
}

template <class T>
void readRequired(TextReader& r, std::string_view key, int bit, RequiredMembers& seen, T& out) {
    readRequiredBy(r, key, bit, seen, out, [&] { return readFrom<T>(r); });
}

template <class T, class Read>
void readOptionalBy(TextReader& r, std::string_view key, std::optional<T>& out, Read&& read) {
    if (r.takeNull()) {
        out.reset();
        return;
    }
    try {
        out = read();
    } catch (const SyntaxError&) {
        throw;
    } catch (const DecodingError& e) {
        fail(std::string(key) + ": " + e.what());
    }
}

template <class T>
void readOptional(TextReader& r, std::string_view key, std::optional<T>& out) {
    readOptionalBy(r, key, out, [&] { return readFrom<T>(r); });
}

// ---- described records (Common/JsonFields.h) as text ----

namespace detail {

template <class C, class V>
void writeValue(TextWriter& w, const V& v) {
    if constexpr (std::is_void_v<C>)
        writeTo(w, v);
    else
        C::write(w, v);
}

template <class V, class C>
V readValue(TextReader& r) {
    if constexpr (std::is_void_v<C>)
        return readFrom<V>(r);
    else
        return C::read(r);
}

template <class C>
struct KeyedTextCoding;
template <class V>
struct KeyedTextCoding<KeyedObject<V>> {
    using type = V;
};

// As the tree writes a map keyed by text: keys as UTF-8 in byte order, and of two keys with
// the same UTF-8 the later one.
template <class VC, class V>
void writeKeyed(TextWriter& w, const std::map<QString, V>& in) {
    const auto ascii = [](const QString& s) {
        for (QChar c : s)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    };
    bool allAscii = true;
    for (const auto& entry : in)
        allAscii = allAscii && ascii(entry.first);
    w.beginObject();
    if (allAscii) {
        // ASCII keys sort alike as UTF-16 and as UTF-8, and no two share a UTF-8 form.
        std::string utf8;
        for (const auto& [key, value] : in) {
            utf8.resize(size_t(key.size()));
            for (qsizetype i = 0; i < key.size(); ++i)
                utf8[size_t(i)] = char(key[i].unicode());
            w.key(utf8);
            writeValue<VC>(w, value);
        }
    } else {
        std::map<std::string, const V*> sorted;
        for (const auto& [key, value] : in)
            sorted[key.toStdString()] = &value;
        for (const auto& [key, value] : sorted) {
            w.key(key);
            writeValue<VC>(w, *value);
        }
    }
    w.endObject();
}

// As the tree decoder reads it: "<name>: expected an object", each value's error under
// "<name>.<key>: ".
template <class VC, class V>
void readKeyed(TextReader& r, std::string_view name, std::map<QString, V>& out) {
    if (r.peek() != TextReader::Kind::object)
        fail(std::string(name) + ": expected an object");
    out.clear();
    r.readObject([&](std::string_view key) {
        std::string k(key);
        try {
            out[QString::fromStdString(k)] = readValue<V, VC>(r);
        } catch (const SyntaxError&) {
            throw;
        } catch (const DecodingError& e) {
            fail(std::string(name) + "." + k + ": " + e.what());
        }
    });
}

template <class R, class M, class C>
void writeField(TextWriter& w, const R& record, const Field<R, M, C>& f) {
    const M& m = record.*f.member;
    if constexpr (IsKeyed<C>::value) {
        w.plainKey(f.name);
        writeKeyed<typename KeyedTextCoding<C>::type>(w, m);
    } else if constexpr (IsOptional<M>::value) {
        if (m) {
            w.plainKey(f.name);
            writeValue<C>(w, *m);
        }
    } else {
        w.plainKey(f.name);
        writeValue<C>(w, m);
    }
}

template <class R, class M, class C>
void readField(TextReader& r, const Field<R, M, C>& f, int bit, RequiredMembers& seen, M& out) {
    if constexpr (IsKeyed<C>::value) {
        // Errors inside are prefixed by the keyed reader itself.
        const std::uint64_t mask = std::uint64_t(1) << bit;
        if (r.takeNull()) {
            seen.null |= mask;
            seen.present &= ~mask;
        } else {
            readKeyed<typename KeyedTextCoding<C>::type>(r, f.name, out);
            seen.present |= mask;
            seen.null &= ~mask;
        }
    } else if constexpr (IsOptional<M>::value) {
        readOptionalBy(r, f.name, out, [&] { return readValue<typename M::value_type, C>(r); });
    } else {
        readRequiredBy(r, f.name, bit, seen, out, [&] { return readValue<M, C>(r); });
    }
}

template <class T>
using FieldValues = decltype(std::apply(
    [](const auto&... f) { return std::tuple<typename std::remove_cvref_t<decltype(f)>::Member...>{}; }, fieldsOf<T>));

} // namespace detail

template <Described T>
void writeFields(TextWriter& w, const T& record) {
    static_assert(detail::checkDescription<T>());
    w.beginObject();
    [&]<size_t... I>(std::index_sequence<I...>) {
        (detail::writeField(w, record, std::get<keyOrderOf<T>[I]>(fieldsOf<T>)), ...);
    }(std::make_index_sequence<fieldCount<T>>{});
    w.endObject();
}

// Members come in any order and unknown ones are skipped; the record is built from what was
// read once the object ends, after the check that every required member came.
template <Described T>
T readFields(TextReader& r) {
    static_assert(detail::checkDescription<T>());
    detail::FieldValues<T> values;
    RequiredMembers seen;
    r.readObject([&](std::string_view key) {
        const bool known = [&]<size_t... I>(std::index_sequence<I...>) {
            return ((key == std::get<I>(fieldsOf<T>).name
                     && (detail::readField(r, std::get<I>(fieldsOf<T>), requiredBitsOf<T>[I], seen, std::get<I>(values)),
                         true))
                    || ...);
        }(std::make_index_sequence<fieldCount<T>>{});
        if (!known)
            r.skip();
    });
    seen.check(requiredNamesOf<T>.data(), requiredNamesOf<T>.size());
    return std::apply([](auto&... value) { return T{std::move(value)...}; }, values);
}

template <class F>
void TextReader::readItems(Kind kind, char close, const char* expected, F&& item) {
    if (peek() != kind)
        fail(expected);
    enter();
    ++m_at;
    if (nextChar() == close) {
        ++m_at;
        return leave();
    }
    for (;;) {
        item();
        const char c = nextChar();
        ++m_at;
        if (c == close)
            break;
        if (c != ',')
            syntaxError();
    }
    leave();
}

template <class F>
void TextReader::readObject(F&& member) {
    readItems(Kind::object, '}', "expected an object", [&] { member(memberKey()); });
}

template <class F>
void TextReader::readArray(F&& element) {
    readItems(Kind::array, ']', "expected an array", element);
}

} // namespace common::json
