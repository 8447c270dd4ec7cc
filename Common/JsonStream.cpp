/*
 * Writes JSON into one growing buffer and reads it back in a single forward pass. A value being
 * written passes through separate(), which decides on a comma from per-container flags, then
 * claims space with room() and advances m_size. Reading goes the other way: peek() judges a value
 * by its first character, and the scan function for that kind moves m_at past the token, while
 * containers recurse through callbacks. A scanned string may be a view into the input or into a
 * reused buffer, so it must be used or copied before the next read.
 */
#include "Common/JsonStream.h"

#include "Common/Dates.h"
#include "Common/UuidText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common::json {

namespace {

// Length of the well-formed UTF-8 sequence (RFC 3629) starting at p, or 0.
size_t utf8SequenceAt(const unsigned char* p, const unsigned char* end) {
    // Needs p < end, since the lead byte is read unchecked; follows() checks the bounds of the
    // later ones. Lead bytes 0x80 to 0xC1 and 0xF5 upwards match no case below and give 0.
    const unsigned char c = p[0];
    const auto follows = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return follows(1) ? 2 : 0;
    // After E0 a second byte below A0 would encode something under U+0800, which has a shorter
    // form: E0 80 AF is an overlong slash.
    if (c == 0xE0)
        return follows(1, 0xA0) && follows(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return follows(1) && follows(2) ? 3 : 0;
    // ED followed by A0 or more would be a surrogate (ED A0 80 is U+D800), which UTF-8 does not
    // allow.
    if (c == 0xED)
        return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    // The same two limits for four bytes: F0 needs 90 or more, or the code point would fit in
    // three bytes, and F4 at most 8F, or it would pass U+10FFFF.
    if (c == 0xF0)
        return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return follows(1) && follows(2) && follows(3) ? 4 : 0;
    if (c == 0xF4)
        return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

// Each byte after the first carries six bits, and the first takes what is left. U+20AC, for
// example, gives E2 82 AC. The code point is not checked here; scanString has already paired or
// refused surrogates.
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
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char small[64];
    std::string large;
    const size_t size = size_t(end - begin);
    const char* text = small;
    // strtod_l needs a terminating zero, which a number in the middle of the input does not have,
    // so the digits are copied. At most 63 characters leave room for that zero in the small
    // buffer; longer numbers go to the heap.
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

const char kHex[] = "0123456789abcdef";

// Bytes a string scan must stop at: controls, quote, backslash and non-ASCII; the slash
// only where it is escaped.
struct StopTable {
    bool stop[256] = {};
    constexpr explicit StopTable(bool slash) {
        for (int c = 0; c < 0x20; ++c)
            stop[c] = true;
        // Non-ASCII bytes stop the scan so that each sequence can be checked as a whole, not
        // because they are escaped.
        for (int c = 0x80; c < 0x100; ++c)
            stop[c] = true;
        stop[int('"')] = stop[int('\\')] = true;
        stop[int('/')] = slash;
    }
};
// Reading has no use for the slash table: an unescaped slash is ordinary text there, and an
// escaped one is met at its backslash.
constexpr StopTable kWriteStops(false), kWriteStopsWithSlash(true), kReadStops(false);

const char kUpperHex[] = "0123456789ABCDEF";

// Days since 1970-01-01 to the proleptic Gregorian year, month and day.
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
    // Counts from 1 March of year 0 instead, so that a leap day is the last day of its year and
    // the month lengths follow one formula. Day 0 becomes 719468, which is day 135080 of era 4,
    // year 369 of that era, day 306 of that year, and so 1970-01-01.
    days += 719468;
    // An era is 400 years, always 146097 days. The adjustment makes the division round down for
    // negative days, so dayOfEra is never negative.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are numbered from March as 0; each five from there, such as March to July, last 153
    // days.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void putDigits(char* at, int value, int count) {
    // Fills from the right and pads with zeros: 7 in two places gives "07". Digits beyond count
    // are dropped, so callers pass values that fit.
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// A number of count digits at text[at], or -1.
int digitsAt(std::string_view text, size_t at, size_t count) {
    // The caller must know that at + count lies within the text. Signs and spaces are refused like
    // other non-digits, so -1 cannot be mistaken for a number.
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

// ---- TextWriter ----

TextWriter::TextWriter(WriteOptions options, size_t expectedBytes) : m_options(options) {
    // The buffer is resized, not just reserved, because text is written through raw pointers into
    // it. m_size alone says how much of it is text.
    m_out.resize(expectedBytes);
    m_limit = m_out.size();
}

TextWriter::TextWriter(WriteOptions options, std::string&& storage) : m_out(std::move(storage)), m_options(options) {
    // Takes over the whole capacity without allocating. m_size stays 0, so whatever the string
    // held before is overwritten and never becomes part of the text.
    m_out.resize(m_out.capacity());
    m_limit = m_out.size();
}

void TextWriter::reportProgress(size_t every, std::function<void(std::string_view)> progress) {
    m_reportEvery = std::max<size_t>(every, 1);
    m_progress = std::move(progress);
    // Without a callback the next report lies at SIZE_MAX, so m_limit is simply the end of the
    // buffer and room() needs one comparison for both purposes.
    m_nextReport = m_progress ? m_size + m_reportEvery : SIZE_MAX;
    m_limit = std::min(m_out.size(), m_nextReport);
}

void TextWriter::grow(size_t n) {
    // Reports before the new bytes are written, so the callback sees only finished bytes. With
    // reports every 1000 bytes and the next due at 1000, asking for 20 at size 990 reports 990
    // bytes and sets the next report to 1990.
    if (m_progress && m_size + n > m_nextReport) {
        // At least n bytes on, so the write that asked for room gets it before the next report.
        m_nextReport = m_size + std::max(m_reportEvery, n);
        m_progress(std::string_view(m_out.data(), m_size));
    }
    // Doubling keeps the number of copies low, m_size + n covers a single write larger than that,
    // and 256 gives an empty buffer a start. Pointers from an earlier room() do not survive this.
    if (m_out.size() - m_size < n)
        m_out.resize(std::max({m_out.size() * 2, m_size + n, size_t(256)}));
    // Keeps m_size <= m_limit <= m_out.size(); room() subtracts unsigned numbers and relies on it.
    // At least n bytes now lie below the limit, since a nearer report has just been moved on.
    m_limit = std::min(m_out.size(), m_nextReport);
}

// Runs once before every key and every value. In {"a":1,"b":2} the key a only marks the object as
// having an item, the value 1 clears m_afterKey, and the key b gets the comma. At the top level no
// container is open and nothing is written.
void TextWriter::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItem.empty()) {
        if (m_hasItem.back())
            put(',');
        else
            m_hasItem.back() = true;
    }
}

// separate() must come before the push: the comma belongs to the enclosing container, and the new
// flag to the one being opened.
void TextWriter::beginObject() {
    separate();
    put('{');
    m_hasItem.push_back(false);
#ifndef NDEBUG
    m_lastKey.emplace_back();
#endif
}

// Needs an open container, as the pop is unchecked. The enclosing container was marked as having
// an item when this one began, so nothing else has to be updated.
void TextWriter::endObject() {
    put('}');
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
    // No comma is written before the first key, so a '{' as the last byte marks it in the debug
    // check below. That lets even an empty key come first, though it is greater than no other.
    separate();
#ifndef NDEBUG
    // Readers never depend on it, but the stored form does: keys sorted at every level.
    assert(!m_hasItem.empty() && (m_out[m_size - 1] == '{' || m_lastKey.back() < utf8) && "keys out of order");
    // A copy, because the view may not last until the next key: writeKeyed reuses one string for
    // all its keys.
    m_lastKey.back() = std::string(utf8);
#endif
    rawString(utf8.data(), utf8.size());
    put(':');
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

// Bytes from run up to p are waiting to be copied unchanged, in one piece. For a"b the scan stops
// at the quote, copies a, writes the escape and starts a new run at b. Valid multi-byte sequences
// simply stay in the run.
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
            // The text is left as it stands on a throw, with the opening quote and any runs
            // already copied.
            if (length == 0)
                throw DecodingError(QStringLiteral("Invalid UTF-8 text"));
            p += length;
            continue;
        }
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
    // With slashes left alone the fourth comparison just repeats the one for the quote, so
    // allPlain() needs no branch.
    explicit PlainAsciiLanes(bool slash) : solidus(_mm_set1_epi16(slash ? '/' : '"')) {}
    bool allPlain(__m128i v) const {
        // A lane becomes non-zero if its unit must stop the scan. The mask catches 0x80 and above;
        // the saturating subtraction 0x20 - v leaves something only for controls: 1 for 0x1F, 0
        // for 0x20.
        __m128i stop = _mm_or_si128(_mm_and_si128(v, nonAscii), _mm_subs_epu16(space, v));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, quote));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, backslash));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, solidus));
        // Turns "lane is zero" into all ones; the mask is 0xFFFF only if all eight lanes were
        // plain.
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
    // Never reads past n: with 20 units, blocks start at 0 and 8 and the last four are left to the
    // loop below. That loop also finds the exact unit inside a block that was not plain.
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
        // The units are below 0x80 here, so packing cannot saturate. Only the low eight bytes are
        // stored, which keeps the write within out + n.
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
    // The units must already be known to be ASCII. Sixteen units make one full register of bytes.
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
    // Taken after separate(), so going back to it later keeps the comma and drops only this
    // string.
    const size_t start = m_size;
    // Most text is plain ASCII throughout: read, checked and narrowed in one pass.
    char* out = room(n + 1);
    // The opening quote and all n units fit if nothing needs escaping. Escapes and the closing
    // quote ask for their own room, so out must not be used after the first copy.
    out[0] = '"';
    size_t k = copyPlainAscii(out + 1, units, n, slash);
    m_size = start + 1 + k;
    // k is the first unit not yet written. For ab"c the first pass has copied two units; the loop
    // escapes the quote, goes on from k = 3, copies c and stops. Plain text leaves on the first
    // round with only the closing quote to add.
    for (;;) {
        const size_t end = plainAsciiEnd(units, k, n, slash);
        if (end > k) {
            narrow(room(end - k), units + k, end - k);
            m_size += end - k;
        }
        if (end == n)
            break;
        if (units[end] >= 0x80) {
            // Starts the string over from its opening quote in UTF-8. The units already passed
            // come out the same again, as rawString escapes the same characters in the same way.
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
    // The longest 64-bit integers, signed or not, take 20 characters, so to_chars cannot run out
    // of space.
    char* out = room(24);
    m_size += size_t(std::to_chars(out, out + 24, n).ptr - out);
}

void TextWriter::unsignedInteger(std::uint64_t n) {
    separate();
    char* out = room(24);
    m_size += size_t(std::to_chars(out, out + 24, n).ptr - out);
}

void TextWriter::number(double d) {
    // Checked before separate(), so a refused number adds neither a comma nor any digits.
    if (!std::isfinite(d))
        throw DecodingError(QStringLiteral("Invalid JSON number"));
    separate();
    // The shortest text that reads back as the same double, exactly as the tree writer has it.
    char* out = room(64);
    // A whole number keeps its fraction: 1.0 is written as "1.0", and scanNumber therefore reads
    // it back as a double, not an integer.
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
    char* p = text;
    *p++ = '"';
    // Highest digit first and with leading zeros, so each group keeps its fixed width and the text
    // is always 36 characters plus two quotes.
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
        // Rounds down for times before 1970, so secondOfDay stays within 0 to 86399. For secs = -1
        // this gives day -1 and second 86399, which is 1969-12-31T23:59:59Z.
        const std::int64_t days = (secs >= 0 ? secs : secs - 86399) / 86400;
        const int secondOfDay = int(secs - days * 86400);
        std::int64_t year = 0;
        int month = 0, day = 0;
        civilFromDays(days, year, month, day);
        // Qt writes other years in forms of its own; those go the long way.
        if (year >= 1 && year <= 9999) {
            // Called only once the short way is certain: string() below makes its own call, and a
            // second one would write a stray comma.
            separate();
            char text[22] = "\"0000-00-00T00:00:00Z";
            // The literal fills the array with its terminating zero in the last place, which the
            // closing quote replaces. The offsets below are one higher than in the bare date
            // because of the opening quote.
            text[21] = '"';
            putDigits(text + 1, int(year), 4);
            putDigits(text + 6, month, 2);
            putDigits(text + 9, day, 2);
            putDigits(text + 12, secondOfDay / 3600, 2);
            putDigits(text + 15, secondOfDay / 60 % 60, 2);
            putDigits(text + 18, secondOfDay % 60, 2);
            put(text, sizeof text);
            return;
        }
    }
    const QByteArray text = common::dates::formatISO8601(d).toUtf8();
    string(std::string_view(text.constData(), size_t(text.size())));
}

// Recurses once per level of the tree and sets no limit of its own. A discarded value is written
// as null, while a binary one throws with the containers around it still open.
void TextWriter::value(const Value& v) {
    switch (v.type()) {
    case Value::value_t::object:
        beginObject();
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
    case Value::value_t::binary: throw DecodingError(QStringLiteral("Binary values have no JSON text"));
    }
}

// ---- TextReader ----

TextReader::TextReader(std::string_view text, int maxNesting)
    : m_at(text.data()), m_end(text.data() + text.size()), m_maxNesting(maxNesting) {
    // A byte-order mark at the very start is allowed and ignored, as the tree parser does.
    if (text.size() >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
}

void TextReader::syntaxError() const { throw SyntaxError(QStringLiteral("Malformed JSON")); }

// Only containers count: with a limit of 64, the 64th level is accepted and the 65th refused. A
// throw skips leave(), so the depth is right only while reading goes on without an error.
void TextReader::enter() {
    if (++m_depth > m_maxNesting)
        throw SyntaxError(QStringLiteral("JSON nested too deeply"));
}

// Passes over whitespace but leaves m_at on the first character of the value, where the scan
// functions expect it. One character decides, so a 't' may still fail in scanLiteral. The end of
// the text arrives as '\0' and is a syntax error.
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

bool TextReader::takeNull() {
    if (peek() != Kind::null)
        return false;
    scanLiteral("null", 4);
    return true;
}

void TextReader::scanLiteral(const char* word, size_t size) {
    // The length is compared first so that memcmp stays inside the text. What follows the word is
    // not looked at: the x in nullx is refused by the container or by finish().
    if (size_t(m_end - m_at) < size || std::memcmp(m_at, word, size) != 0)
        syntaxError();
    m_at += size;
}

std::string_view TextReader::memberKey() {
    if (nextChar() != '"')
        syntaxError();
    // Keys have a buffer of their own, so reading a string value does not overwrite the key it
    // belongs to. Keys of nested objects do share it, which is why value() copies a key before
    // reading its member.
    const std::string_view key = scanString(m_keyBuffer);
    if (nextChar() != ':')
        syntaxError();
    ++m_at;
    return key;
}

// Without escapes the result points straight into the input and the buffer is not touched. From
// the first escape on, the text is gathered in the buffer, with run marking the bytes not yet
// copied there.
std::string_view TextReader::scanString(std::string& buffer) {
    ++m_at; // the opening quote
    const auto* start = reinterpret_cast<const unsigned char*>(m_at);
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    const auto* p = start;
    bool escaped = false;
    const unsigned char* run = start;
    for (;;) {
        while (p < end && !kReadStops.stop[*p])
            ++p;
        if (p >= end)
            syntaxError();
        const unsigned char c = *p;
        if (c == '"')
            break;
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
        if (!escaped) {
            buffer.clear();
            escaped = true;
        }
        // Copies what stands between the last escape and this backslash.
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
            int cp = hex4(p + 1);
            if (cp < 0)
                syntaxError();
            // Stops on the last hex digit, as the ++p after the switch steps past it; the
            // one-letter escapes end on their own character likewise.
            p += 4;
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                syntaxError(); // a low surrogate must follow a high one
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (end - p < 7 || p[1] != '\\' || p[2] != 'u')
                    syntaxError();
                const int low = hex4(p + 3);
                // Also catches the -1 that hex4 gives for bad digits.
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
    m_at = reinterpret_cast<const char*>(p + 1);
    if (!escaped)
        return std::string_view(reinterpret_cast<const char*>(start), size_t(p - start));
    buffer.append(reinterpret_cast<const char*>(run), size_t(p - run));
    return buffer;
}

// Expects m_at on a '-' or a digit, as peek() has found it, and so reads the first character
// without a bounds check.
Value TextReader::scanNumber() {
    const char* start = m_at;
    const char* p = m_at;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const auto digit = [&](const char* at) { return at < m_end && *at >= '0' && *at <= '9'; };
    if (!digit(p))
        syntaxError();
    // Nothing may follow a leading zero but a fraction or an exponent. In 012 the number ends
    // after 0, and the caller then refuses the 1 as neither a separator nor an end.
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
        // So 5 is unsigned, -5 signed, and 5.0 and 5e0 are doubles. 18446744073709551616 is one
        // too large for 64 bits; from_chars reports that and the digits are read again as a
        // double.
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

QString TextReader::string() {
    const std::string_view text = utf8();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view TextReader::utf8() {
    // A value of another kind is a decoding error, which readers higher up prefix with the key;
    // text that cannot start a value has already thrown a SyntaxError in peek().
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
    // The five groups and four dashes make 36 characters, so with the length checked first the
    // loop needs no bounds checks.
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
            parts[part] = parts[part] << 4 | std::uint64_t(h);
        }
    }
    if (!valid)
        fail("invalid UUID \"" + std::string(text) + "\"");
    const std::uint64_t node = parts[4];
    // The fourth group holds two bytes and the last one six; each cast keeps the lowest eight bits
    // of the shifted value.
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
        // The length of 20 checked above keeps all these positions inside the text.
        const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2), h = digitsAt(text, 11, 2),
                  mi = digitsAt(text, 14, 2), s = digitsAt(text, 17, 2);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
            // QDate knows the calendar and refuses 30 February and year 0. Hours, minutes and
            // seconds are compared here, so 24:00:00 and a leap second of 60 are refused too.
            const QDate day(y, mo, d);
            if (day.isValid() && h <= 23 && mi <= 59 && s <= 59)
                return QDateTime(day, QTime(h, mi, s), Qt::UTC);
        }
    }
    fail("invalid date \"" + std::string(text) + "\"");
}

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
    // Copied at once, since the view lasts only until the next read.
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
                // The key is copied before value() runs, because a nested object may decode its
                // own keys into the same buffer.
                std::string k(key);
                members.emplace_hint(members.end(), std::move(k), value());
            } else {
                std::string k(key);
                // Reached for keys out of order and for repeated ones: in {"a":1,"a":2} the second
                // a is not greater than the last key, so its value replaces the first.
                members[std::move(k)] = value();
            }
        });
        return object;
    }
    }
    syntaxError();
}

// Follows the same scan functions as value() without building containers, so malformed strings,
// numbers and too deep nesting are refused even in members nobody asked for.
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
    // nextChar() gives '\0' both at the end and for a zero byte in the text; the second test tells
    // them apart.
    if (nextChar() != '\0' || m_at != m_end)
        syntaxError();
}

// The names must be listed in the order of the bits given to readRequired, and 64 is the most a
// mask can hold. The first name that fails is reported, whether it was null or absent.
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

void RequiredMembers::check(const std::string_view* names, size_t count) const {
    for (size_t bit = 0; bit < count; ++bit) {
        const std::uint64_t mask = std::uint64_t(1) << bit;
        // Null is tested first because a null member has its present bit cleared as well, and
        // would otherwise be reported as missing.
        if (null & mask)
            fail("null for required key \"" + std::string(names[bit]) + "\"");
        if (!(present & mask))
            fail("missing key \"" + std::string(names[bit]) + "\"");
    }
}

} // namespace common::json
