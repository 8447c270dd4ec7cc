// TextReader (Common/JsonStream.h): JSON text read straight, rule for rule as parse() and the
// decoders of Common/Json.h read it.

#include "Common/JsonStream.h"

#include "Common/Dates.h"
#include "Common/JsonStreamText.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

namespace common::json {

using namespace streamtext;

namespace {

// Expects a code point up to 0x10FFFF that is not a surrogate; scanString() settles both before it
// calls. U+00E9 takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Both letter cases count. The -1 for anything else lets callers test the result for a negative
// value before they shift it in.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal numbers are read in the C locale whatever the process's locale says.
double parseDouble(const char* begin, const char* end) {
    // Made once, on the first call, and kept for the life of the process, so later numbers cost no
    // locale setup.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char small[64];
    std::string large;
    const size_t size = size_t(end - begin);
    const char* text = small;
    // strtod_l needs a terminating zero, which the JSON text does not have after a number, so the
    // digits are copied. Up to 63 characters fit on the stack with their zero; 64 or more go
    // through the string.
    if (size < sizeof small) {
        std::memcpy(small, begin, size);
        small[size] = '\0';
    } else {
        large.assign(begin, size);
        text = large.c_str();
    }
    // Underflow gives zero and overflow an infinity, which the caller refuses.
    return ::strtod_l(text, nullptr, cLocale);
}

// A number of count digits at text[at], or -1.
int digitsAt(std::string_view text, size_t at, size_t count) {
    // The caller must know that at + count lies within text, as nothing here checks it. Signs and
    // blanks are not digits, so "+1" or " 1" gives -1.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// The text is not copied: m_at and m_end point into the caller's memory, which must outlive the
// reader and the unescaped string views it hands out.
TextReader::TextReader(std::string_view text, int maxNesting)
    : m_at(text.data()), m_end(text.data() + text.size()), m_maxNesting(maxNesting) {
    // A byte-order mark at the very start is allowed and ignored, as the tree parser does.
    if (text.size() >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
}

// Never returns. peek() and value() rely on that, since they end in this call without returning a
// result.
void TextReader::syntaxError() const { throw SyntaxError(QStringLiteral("Malformed JSON")); }

// The count rises before the test, so a depth equal to m_maxNesting still passes and the next
// level throws.
void TextReader::enter() {
    if (++m_depth > m_maxNesting)
        throw SyntaxError(QStringLiteral("JSON nested too deeply"));
}

// Judges by the first character alone and leaves m_at on it, where the scan methods start. A word
// such as "nul" therefore counts as null here and is refused only once scanLiteral() compares all
// of it.
TextReader::Kind TextReader::peek() {
    switch (nextChar()) {
    case '{': return Kind::object;
    case '[': return Kind::array;
    case '"': return Kind::string;
    case 't':
    case 'f': return Kind::boolean;
    case 'n': return Kind::null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return Kind::number;
    default: syntaxError();
    }
}

// On false the value is still unread, so the caller can go on with the method for the kind it
// expects.
bool TextReader::takeNull() {
    if (peek() != Kind::null)
        return false;
    scanLiteral("null", 4);
    return true;
}

// The length is compared first, so memcmp never reads past m_end. What follows the word is not
// looked at: "nullx" takes "null" and leaves the x to the next read.
void TextReader::scanLiteral(const char* word, size_t size) {
    if (size_t(m_end - m_at) < size || std::memcmp(m_at, word, size) != 0)
        syntaxError();
    m_at += size;
}

std::string_view TextReader::memberKey() {
    if (nextChar() != '"')
        syntaxError();
    // Keys have a buffer of their own, so reading a string value into m_buffer does not disturb
    // the key. A nested object's escaped key does overwrite it.
    const std::string_view key = scanString(m_keyBuffer);
    if (nextChar() != ':')
        syntaxError();
    ++m_at;
    return key;
}

// Expects m_at on the opening quote. Without escapes the result is a view straight into the JSON
// text; with at least one it is a view of buffer, which holds only until the next escaped string
// read through the same buffer.
std::string_view TextReader::scanString(std::string& buffer) {
    ++m_at; // the opening quote
    const auto* start = reinterpret_cast<const unsigned char*>(m_at);
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    const auto* p = start;
    bool escaped = false;
    // Start of the bytes not yet copied to buffer. For ab\ncd the run "ab" is appended at the
    // backslash, then the newline, and the run starts again at c; "cd" follows after the loop.
    const unsigned char* run = start;
    for (;;) {
        while (p < end && !kReadStops.stop[*p])
            ++p;
        if (p >= end)
            syntaxError();
        const unsigned char c = *p;
        if (c == '"')
            break;
        // Non-ASCII bytes are only checked here; they stay part of the current run and are copied
        // with it, if at all.
        if (c >= 0x80) {
            const size_t length = utf8SequenceAt(p, end);
            if (length == 0)
                syntaxError();
            p += length;
            continue;
        }
        if (c < 0x20)
            syntaxError();
        if (c != '\\') {
            ++p;
            continue;
        }
        // The buffer is cleared at the first escape, not on entry, so a string without escapes
        // leaves its old contents alone.
        if (!escaped) {
            buffer.clear();
            escaped = true;
        }
        buffer.append(reinterpret_cast<const char*>(run), size_t(p - run));
        if (++p >= end)
            syntaxError();
        switch (*p) {
        case '"': buffer += '"'; break;
        case '\\': buffer += '\\'; break;
        case '/': buffer += '/'; break;
        case 'b': buffer += '\b'; break;
        case 'f': buffer += '\f'; break;
        case 'n': buffer += '\n'; break;
        case 'r': buffer += '\r'; break;
        case 't': buffer += '\t'; break;
        case 'u': {
            const auto hex4 = [&](const unsigned char* at) -> int {
                if (end - at < 4)
                    return -1;
                int v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(char(at[i]));
                    if (h < 0)
                        return -1;
                    v = v * 16 + h;
                }
                return v;
            };
            // p stands on the u, so the digits begin one further on. Adding 4 then leaves p on the
            // last digit, and the ++p that ends the switch steps past it.
            int cp = hex4(p + 1);
            if (cp < 0)
                syntaxError();
            p += 4;
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                syntaxError(); // a low surrogate must follow a high one
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (end - p < 7 || p[1] != '\\' || p[2] != 'u')
                    syntaxError();
                // A malformed second escape gives -1, which the range test below refuses as well.
                const int low = hex4(p + 3);
                if (low < 0xDC00 || low > 0xDFFF)
                    syntaxError();
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            }
            appendUtf8(buffer, std::uint32_t(cp));
            break;
        }
        default: syntaxError();
        }
        run = ++p;
    }
    // p is on the closing quote; reading goes on behind it.
    m_at = reinterpret_cast<const char*>(p + 1);
    if (!escaped)
        return std::string_view(reinterpret_cast<const char*>(start), size_t(p - start));
    buffer.append(reinterpret_cast<const char*>(run), size_t(p - run));
    return buffer;
}

Value TextReader::scanNumber() {
    const char* start = m_at;
    const char* p = m_at;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const auto digit = [&](const char* at) { return at < m_end && *at >= '0' && *at <= '9'; };
    if (!digit(p))
        syntaxError();
    // A leading zero stands alone, so for "012" the number is 0 and "12" is left unread for the
    // next step to meet.
    if (*p == '0')
        ++p;
    else
        while (digit(p))
            ++p;
    bool isFloat = false;
    if (p < m_end && *p == '.') {
        isFloat = true;
        if (!digit(++p))
            syntaxError();
        while (digit(p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        isFloat = true;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (!digit(p))
            syntaxError();
        while (digit(p))
            ++p;
    }
    m_at = p;
    // As the tree parser types them: whole numbers unsigned when not negative, signed when
    // negative, and a double once they no longer fit.
    if (!isFloat) {
        // from_chars reports a number out of range, and control then falls through to the double
        // below. 18446744073709551615 is still an unsigned integer, while 18446744073709551616
        // becomes a double.
        if (negative) {
            std::int64_t n = 0;
            if (std::from_chars(start, p, n).ec == std::errc())
                return Value(n);
        } else {
            std::uint64_t n = 0;
            if (std::from_chars(start, p, n).ec == std::errc())
                return Value(n);
        }
    }
    // A number too large for a double is refused, as the tree parser refuses it.
    const double d = parseDouble(start, p);
    if (!std::isfinite(d))
        syntaxError();
    return Value(d);
}

// The QString owns its characters, so unlike the view from utf8() it survives further reading.
QString TextReader::string() {
    const std::string_view text = utf8();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The view may lie in m_buffer, which other string, UUID and date reads share; copy it before
// reading on if it must last.
std::string_view TextReader::utf8() {
    if (peek() != Kind::string)
        fail("expected a string");
    return scanString(m_buffer);
}

QUuid TextReader::uuid() {
    if (peek() != Kind::string)
        fail("expected a UUID string");
    const std::string_view text = scanString(m_buffer);
    // Exactly 8-4-4-4-12 hexadecimal digits, either case, as uuids::parse takes them.
    std::uint64_t parts[5] = {};
    const size_t lengths[5] = {8, 4, 4, 4, 12};
    // The length is settled first: 32 digits and 4 hyphens make 36, so the at++ below cannot run
    // past the end.
    bool valid = text.size() == 36;
    for (size_t part = 0, at = 0; valid && part < 5; ++part) {
        if (part > 0 && text[at++] != '-') {
            valid = false;
            break;
        }
        for (size_t i = 0; i < lengths[part]; ++i) {
            const int h = hexValue(text[at++]);
            if (h < 0) {
                valid = false;
                break;
            }
            // Four bits a digit. The longest group, 12 digits, fills 48 of the 64 bits, so nothing
            // is shifted out.
            parts[part] = parts[part] << 4 | std::uint64_t(h);
        }
    }
    if (!valid)
        fail("invalid UUID \"" + std::string(text) + "\"");
    const std::uint64_t node = parts[4];
    // The fourth group holds two bytes and the fifth six, each taken from the top down; uchar
    // keeps the low eight bits of each shift.
    return QUuid(uint(parts[0]), ushort(parts[1]), ushort(parts[2]), uchar(parts[3] >> 8), uchar(parts[3]),
                 uchar(node >> 40), uchar(node >> 32), uchar(node >> 24), uchar(node >> 16), uchar(node >> 8), uchar(node));
}

QDateTime TextReader::date() {
    if (peek() != Kind::string)
        fail("expected a date string");
    const std::string_view text = scanString(m_buffer);
    // "YYYY-MM-DDTHH:MM:SSZ" only, as dates::parseISO8601 takes it.
    if (text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' && text[16] == ':'
        && text[19] == 'Z') {
        // The offsets skip the separators just checked, and the length of 20 keeps them all within
        // the text.
        const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2), h = digitsAt(text, 11, 2),
                  mi = digitsAt(text, 14, 2), s = digitsAt(text, 17, 2);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
            // QDate knows the month lengths, so 30 February is refused here. A seconds value of 60
            // fails the test below.
            const QDate day(y, mo, d);
            if (day.isValid() && h <= 23 && mi <= 59 && s <= 59)
                return QDateTime(day, QTime(h, mi, s), Qt::UTC);
        }
    }
    fail("invalid date \"" + std::string(text) + "\"");
}

// Builds the tree by calling itself for elements and members, so each level of nesting uses stack.
Value TextReader::value() {
    switch (peek()) {
    case Kind::null: scanLiteral("null", 4); return Value();
    case Kind::boolean:
        if (*m_at == 't') {
            scanLiteral("true", 4);
            return Value(true);
        }
        scanLiteral("false", 5);
        return Value(false);
    case Kind::number: return scanNumber();
    // The copy is needed because the next escaped string reuses m_buffer.
    case Kind::string: return Value(std::string(scanString(m_buffer)));
    case Kind::array: {
        Value array = Value::array();
        auto& elements = array.get_ref<Value::array_t&>();
        readArray([&] { elements.push_back(value()); });
        return array;
    }
    case Kind::object: {
        Value object = Value::object();
        auto& members = object.get_ref<Value::object_t&>();
        readObject([&](std::string_view key) {
            // Keys mostly come sorted: append at the end; an equal key later in the text wins.
            if (members.empty() || std::string_view(members.rbegin()->first) < key) {
                // The key is copied before value() runs, since an object inside that value may
                // overwrite m_keyBuffer. After "a" and "b", a second "a" is not greater than the
                // last key and takes the other branch, whose assignment replaces the old value;
                // emplace_hint would keep it.
                std::string k(key);
                members.emplace_hint(members.end(), std::move(k), value());
            } else {
                std::string k(key);
                members[std::move(k)] = value();
            }
        });
        return object;
    }
    }
    syntaxError();
}

// Skipped values are read by the same scans as kept ones, so bad UTF-8, a broken escape or a
// number too large for a double is still refused inside them.
void TextReader::skip() {
    switch (peek()) {
    case Kind::null: return scanLiteral("null", 4);
    case Kind::boolean: return *m_at == 't' ? scanLiteral("true", 4) : scanLiteral("false", 5);
    case Kind::number: (void)scanNumber(); return;
    case Kind::string: (void)scanString(m_buffer); return;
    case Kind::array: return readArray([&] { skip(); });
    case Kind::object: return readObject([&](std::string_view) { skip(); });
    }
}

void TextReader::finish() {
    // A zero byte within the text also reads as '\0', so the position is compared too.
    if (nextChar() != '\0' || m_at != m_end)
        syntaxError();
}

// Bit i of present and null belongs to the i-th name, so names must come in the order in which the
// bits were given out. With "id" and "name" and present equal to 1, "name" is reported missing.
// The first failing name ends the check.
void RequiredMembers::check(std::initializer_list<const char*> names) const {
    int bit = 0;
    for (const char* name : names) {
        const std::uint64_t mask = std::uint64_t(1) << bit++;
        if (null & mask)
            fail(std::string("null for required key \"") + name + "\"");
        if (!(present & mask))
            fail(std::string("missing key \"") + name + "\"");
    }
}

// Same rule and messages as the overload above, for names held in an array.
void RequiredMembers::check(const std::string_view* names, size_t count) const {
    for (size_t bit = 0; bit < count; ++bit) {
        const std::uint64_t mask = std::uint64_t(1) << bit;
        if (null & mask)
            fail("null for required key \"" + std::string(names[bit]) + "\"");
        if (!(present & mask))
            fail("missing key \"" + std::string(names[bit]) + "\"");
    }
}

} // namespace common::json
