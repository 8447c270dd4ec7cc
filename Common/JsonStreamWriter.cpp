// TextWriter (Common/JsonStream.h): JSON text written straight, as write() writes a tree.

#include "Common/JsonStream.h"

#include "Common/Dates.h"
#include "Common/JsonStreamText.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common::json {

using namespace streamtext;

namespace {

const char kHex[] = "0123456789abcdef";

const char kUpperHex[] = "0123456789ABCDEF";

// Days since 1970-01-01 to the proleptic Gregorian year, month and day.
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. For
    // 1970-01-01 (days 0) this leads to era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and
    // mp 10, which is 1 January of 369 + 1600 + 1 = 1970.
    days += 719468;
    // An era is 400 years or 146097 days. The correction makes the division round down for
    // negative days too, so dayOfEra stays between 0 and 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0; any five in a row from there span 153 days.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp 10 and 11 are January and February, which belong to the next calendar year; the line
    // below adds it.
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Fills from the right, so short values get leading zeros: 7 in two places is "07". The value must
// not be negative, and digits beyond count are dropped.
void putDigits(char* at, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

} // namespace

// m_out is sized ahead of the text as working room; m_size says how much of it is written, and
// m_limit how far writing may go before grow() has to act.
TextWriter::TextWriter(WriteOptions options, size_t expectedBytes) : m_options(options) {
    m_out.resize(expectedBytes);
    m_limit = m_out.size();
}

TextWriter::TextWriter(WriteOptions options, std::string&& storage) : m_out(std::move(storage)), m_options(options) {
    // Takes in all the memory the string already owns, which needs no new allocation.
    m_out.resize(m_out.capacity());
    m_limit = m_out.size();
}

void TextWriter::reportProgress(size_t every, std::function<void(std::string_view)> progress) {
    m_reportEvery = std::max<size_t>(every, 1);
    m_progress = std::move(progress);
    // SIZE_MAX stands for no report, so that the minimum below comes out as the buffer's size.
    // With a callback the limit can lie inside the buffer, which brings the writer to grow() in
    // time for the report although there is still room.
    m_nextReport = m_progress ? m_size + m_reportEvery : SIZE_MAX;
    m_limit = std::min(m_out.size(), m_nextReport);
}

void TextWriter::grow(size_t n) {
    if (m_progress && m_size + n > m_nextReport) {
        // At least n bytes on, so the write that asked for room gets it before the next report.
        m_nextReport = m_size + std::max(m_reportEvery, n);
        // The view covers the text so far and may end in the middle of a value. It points into
        // m_out, which may move in the resize below, so the callback must not keep it.
        m_progress(std::string_view(m_out.data(), m_size));
    }
    // Doubling keeps the number of copies low for long texts, and m_size + n covers a single large
    // write: with 256 bytes, 250 used and 1000 wanted, the new size is 1250.
    if (m_out.size() - m_size < n)
        m_out.resize(std::max({m_out.size() * 2, m_size + n, size_t(256)}));
    m_limit = std::min(m_out.size(), m_nextReport);
}

// Called before each key and value. In {"a":1,"b":2} the first key only marks the object as having
// an item, the 1 clears m_afterKey, and the second key writes the comma.
void TextWriter::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // Outside any container there is no entry, so a top-level value gets no comma.
    if (!m_hasItem.empty()) {
        if (m_hasItem.back())
            put(',');
        else
            m_hasItem.back() = true;
    }
}

void TextWriter::beginObject() {
    // Comes before the push, because the comma belongs to the enclosing container and not to the
    // one being opened.
    separate();
    put('{');
    m_hasItem.push_back(false);
#ifndef NDEBUG
    m_lastKey.emplace_back();
#endif
}

void TextWriter::endObject() {
    put('}');
    // Must pair with beginObject(): the entry removed is the object's own, and the enclosing
    // container's state is on top again.
    m_hasItem.pop_back();
#ifndef NDEBUG
    m_lastKey.pop_back();
#endif
}

void TextWriter::beginArray() {
    separate();
    put('[');
    m_hasItem.push_back(false);
#ifndef NDEBUG
    // Arrays have no keys, but the entry keeps m_lastKey level with m_hasItem, so back() belongs
    // to the innermost container.
    m_lastKey.emplace_back();
#endif
}

void TextWriter::endArray() {
    put(']');
    m_hasItem.pop_back();
#ifndef NDEBUG
    m_lastKey.pop_back();
#endif
}

void TextWriter::key(std::string_view utf8) {
    // Writes the comma before the order check below, so a last character of '{' marks an object's
    // first key, which has none to be compared with.
    separate();
#ifndef NDEBUG
    // Readers never depend on it, but the stored form does: keys sorted at every level.
    assert(!m_hasItem.empty() && (m_out[m_size - 1] == '{' || m_lastKey.back() < utf8) && "keys out of order");
    m_lastKey.back() = std::string(utf8);
#endif
    rawString(utf8.data(), utf8.size());
    put(':');
    // Tells separate() that the next value follows a colon and takes no comma.
    m_afterKey = true;
}

void TextWriter::escapeAscii(unsigned char c) {
    char* out = room(6);
    out[0] = '\\';
    switch (c) {
    case '"':
    case '\\':
    case '/': out[1] = char(c); break;
    case '\b': out[1] = 'b'; break;
    case '\f': out[1] = 'f'; break;
    case '\n': out[1] = 'n'; break;
    case '\r': out[1] = 'r'; break;
    case '\t': out[1] = 't'; break;
    default:
        std::memcpy(out + 1, "u00", 3);
        out[4] = kHex[c >> 4];
        out[5] = kHex[c & 0xF];
        m_size += 6;
        return;
    }
    m_size += 2;
}

// Copies stretches that need no change in one piece and breaks them only at an escape. Well-formed
// non-ASCII sequences pass through unchanged as part of the stretch.
void TextWriter::rawString(const char* data, size_t size) {
    put('"');
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    const auto* run = p;
    const auto flush = [&](const unsigned char* upTo) { put(reinterpret_cast<const char*>(run), size_t(upTo - run)); };
    const bool* stops = m_options.escapeSlashes ? kWriteStopsWithSlash.stop : kWriteStops.stop;
    while (p < end) {
        if (!stops[*p]) {
            ++p;
            continue;
        }
        const unsigned char c = *p;
        if (c >= 0x80) {
            const size_t length = utf8SequenceAt(p, end);
            // The throw leaves the opening quote and any earlier stretches in m_out, so the text
            // written so far is not complete JSON.
            if (length == 0)
                throw DecodingError(QStringLiteral("Invalid UTF-8 text"));
            p += length;
            continue;
        }
        // The pending stretch must go out before the escape to keep the order; the next one starts
        // behind the escaped byte.
        flush(p);
        escapeAscii(c);
        run = ++p;
    }
    flush(p);
    put('"');
}

void TextWriter::string(std::string_view utf8) {
    separate();
    rawString(utf8.data(), utf8.size());
}

namespace {

// A unit that is not ASCII or must be escaped (the solidus only where it is asked for).
bool stopsPlainAscii(char16_t u, bool slash) {
    return u >= 0x80 || u < 0x20 || u == u'"' || u == u'\\' || (slash && u == u'/');
}

#if defined(__SSE2__)
// The same test for eight units at a time.
struct PlainAsciiLanes {
    // Where the solidus needs no escape its lanes repeat the quote, so the extra comparison
    // changes nothing and no branch is needed.
    explicit PlainAsciiLanes(bool slash) : solidus(_mm_set1_epi16(slash ? '/' : '"')) {}
    bool allPlain(__m128i v) const {
        // The mask leaves a bit for units from 0x80 up. The saturating subtraction is nonzero only
        // below the space: 0x1F gives 1, 0x20 gives 0.
        __m128i stop = _mm_or_si128(_mm_and_si128(v, nonAscii), _mm_subs_epu16(space, v));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, quote));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, backslash));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, solidus));
        // Lanes still zero are plain; all sixteen mask bits are set only when all eight are.
        return _mm_movemask_epi8(_mm_cmpeq_epi16(stop, _mm_setzero_si128())) == 0xFFFF;
    }
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80)), space = _mm_set1_epi16(0x20),
                  quote = _mm_set1_epi16('"'), backslash = _mm_set1_epi16('\\');
    const __m128i solidus;
};
#endif

// Where the first unit from `from` on stands that is not ASCII or must be escaped, or n.
// Eight units at a time where the processor has the instructions for it.
size_t plainAsciiEnd(const char16_t* units, size_t from, size_t n, bool slash) {
    size_t k = from;
#if defined(__SSE2__)
    const PlainAsciiLanes lanes(slash);
    // Stops at the first block with a unit that is not plain; the loop below finds which one it is
    // and also handles the last units short of a block.
    for (; k + 8 <= n; k += 8)
        if (!lanes.allPlain(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k))))
            break;
#endif
    for (; k < n; ++k)
        if (stopsPlainAscii(units[k], slash))
            return k;
    return n;
}

// The units from the start that are ASCII and need no escaping, narrowed into out as they are
// read (out has room for n bytes); returns how many.
size_t copyPlainAscii(char* out, const char16_t* units, size_t n, bool slash) {
    size_t k = 0;
#if defined(__SSE2__)
    const PlainAsciiLanes lanes(slash);
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
        if (!lanes.allPlain(v))
            break;
        // Units were checked to be below 0x80, so packing does not saturate, and the low eight
        // bytes are the whole result.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(v, v));
    }
#endif
    for (; k < n; ++k) {
        if (stopsPlainAscii(units[k], slash))
            return k;
        out[k] = char(units[k]);
    }
    return n;
}

// ASCII units to bytes.
void narrow(char* out, const char16_t* in, size_t count) {
    // The units must have been checked as ASCII before; nothing is tested here.
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < count; ++i)
        out[i] = char(in[i]);
}

} // namespace

void TextWriter::string(const QString& text) {
    separate();
    // ASCII, by far the common case, goes straight into the text; anything else is converted
    // as QString::toUtf8 converts it.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const size_t n = size_t(text.size());
    const bool slash = m_options.escapeSlashes;
    // Taken after separate(), so going back to it later drops the string's text but keeps the
    // comma.
    const size_t start = m_size;
    // Most text is plain ASCII throughout: read, checked and narrowed in one pass.
    char* out = room(n + 1);
    out[0] = '"';
    size_t k = copyPlainAscii(out + 1, units, n, slash);
    // Counts the quote and the plain units at once; until here the bytes lie beyond m_size.
    m_size = start + 1 + k;
    // Each round writes a plain stretch and then one escape. For a"b the first pass has copied a,
    // the loop escapes the quote, and the second round writes b.
    for (;;) {
        const size_t end = plainAsciiEnd(units, k, n, slash);
        if (end > k) {
            // room() is asked again because an escape may have made m_out grow and move.
            narrow(room(end - k), units + k, end - k);
            m_size += end - k;
        }
        if (end == n)
            break;
        if (units[end] >= 0x80) {
            // Takes back what this string has written and starts over with the converted text.
            // rawString() is called directly, as string() would separate a second time.
            m_size = start;
            const QByteArray utf8 = text.toUtf8();
            rawString(utf8.constData(), size_t(utf8.size()));
            return;
        }
        escapeAscii((unsigned char)units[end]);
        k = end + 1;
    }
    put('"');
}

void TextWriter::integer(std::int64_t n) {
    separate();
    // An integer of 64 bits needs at most 20 characters, sign included, so to_chars cannot run out
    // of room.
    char* out = room(24);
    m_size += size_t(std::to_chars(out, out + 24, n).ptr - out);
}

void TextWriter::unsignedInteger(std::uint64_t n) {
    separate();
    char* out = room(24);
    m_size += size_t(std::to_chars(out, out + 24, n).ptr - out);
}

void TextWriter::number(double d) {
    // Tested before separate(), so a refused infinity or NaN leaves no stray comma.
    if (!std::isfinite(d))
        throw DecodingError(QStringLiteral("Invalid JSON number"));
    separate();
    // The shortest text that reads back as the same double, exactly as the tree writer has it.
    char* out = room(64);
    m_size += size_t(nlohmann::detail::to_chars(out, out + 64, d) - out);
}

void TextWriter::boolean(bool b) {
    separate();
    if (b)
        put("true", 4);
    else
        put("false", 5);
}

void TextWriter::null() {
    separate();
    put("null", 4);
}

void TextWriter::uuid(const QUuid& u) {
    separate();
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" needs no escaping.
    char text[38];
    // Thirty-six characters and two quotes fill the 38 bytes exactly; there is no terminating
    // zero.
    char* p = text;
    *p++ = '"';
    // Writes the highest digit first and keeps leading zeros, so the groups have a fixed width.
    const auto hex = [&](std::uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            *p++ = kUpperHex[(value >> (4 * i)) & 0xF];
    };
    hex(u.data1, 8);
    *p++ = '-';
    hex(u.data2, 4);
    *p++ = '-';
    hex(u.data3, 4);
    *p++ = '-';
    hex(u.data4[0], 2);
    hex(u.data4[1], 2);
    *p++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(u.data4[i], 2);
    *p++ = '"';
    put(text, sizeof text);
}

void TextWriter::date(const QDateTime& d) {
    if (d.isValid()) {
        // Whole seconds in UTC, as dates::formatISO8601 cuts them.
        const std::int64_t secs = d.toSecsSinceEpoch();
        // Rounds down for times before 1970: -1 gives day -1 and second 86399, which is
        // 1969-12-31T23:59:59Z.
        const std::int64_t days = (secs >= 0 ? secs : secs - 86399) / 86400;
        const int secondOfDay = int(secs - days * 86400);
        std::int64_t year = 0;
        int month = 0, day = 0;
        civilFromDays(days, year, month, day);
        // Qt writes other years in forms of its own; those go the long way.
        if (year >= 1 && year <= 9999) {
            separate();
            // The literal's 21 characters and its terminating zero fill the array; the closing
            // quote then replaces the zero. The offsets below count the opening quote, so the
            // month starts at 6.
            char text[22] = "\"0000-00-00T00:00:00Z";
            text[21] = '"';
            putDigits(text + 1, int(year), 4);
            putDigits(text + 6, month, 2);
            putDigits(text + 9, day, 2);
            // 3725 seconds come out as 01, 62 % 60 = 02 and 05.
            putDigits(text + 12, secondOfDay / 3600, 2);
            putDigits(text + 15, secondOfDay / 60 % 60, 2);
            putDigits(text + 18, secondOfDay % 60, 2);
            put(text, sizeof text);
            return;
        }
    }
    // Invalid dates come here too. string() does its own separating, which is why separate() is
    // called only in the branch above.
    const QByteArray text = common::dates::formatISO8601(d).toUtf8();
    string(std::string_view(text.constData(), size_t(text.size())));
}

void TextWriter::value(const Value& v) {
    switch (v.type()) {
    case Value::value_t::object:
        beginObject();
        // Members go out in the order object_t holds them, which must be sorted to satisfy the
        // check in key().
        for (const auto& [k, member] : v.get_ref<const Value::object_t&>()) {
            key(k);
            value(member);
        }
        endObject();
        break;
    case Value::value_t::array:
        beginArray();
        for (const auto& e : v.get_ref<const Value::array_t&>())
            value(e);
        endArray();
        break;
    case Value::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        string(std::string_view(s));
        break;
    }
    case Value::value_t::boolean: boolean(v.get<bool>()); break;
    case Value::value_t::number_integer: integer(v.get<std::int64_t>()); break;
    case Value::value_t::number_unsigned: unsignedInteger(v.get<std::uint64_t>()); break;
    case Value::value_t::number_float: number(v.get<double>()); break;
    case Value::value_t::null:
    case Value::value_t::discarded: null(); break;
    // Thrown when the walk reaches the value, so whatever came before it is already written.
    case Value::value_t::binary: throw DecodingError(QStringLiteral("Binary values have no JSON text"));
    }
}

} // namespace common::json
