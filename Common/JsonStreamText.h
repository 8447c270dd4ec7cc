#pragma once

// What the writer and the reader of Common/JsonStream.h both scan text with; private to them.

#include <cstddef>

namespace common::json::streamtext {

// Length of the well-formed UTF-8 sequence (RFC 3629) starting at p, or 0.
inline size_t utf8SequenceAt(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    const auto follows = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return follows(1) ? 2 : 0;
    if (c == 0xE0)
        return follows(1, 0xA0) && follows(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return follows(1) && follows(2) ? 3 : 0;
    if (c == 0xED)
        return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    if (c == 0xF0)
        return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return follows(1) && follows(2) && follows(3) ? 4 : 0;
    if (c == 0xF4)
        return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

// Bytes a string scan must stop at: controls, quote, backslash and non-ASCII; the slash
// only where it is escaped.
struct StopTable {
    bool stop[256] = {};
    constexpr explicit StopTable(bool slash) {
        for (int c = 0; c < 0x20; ++c)
            stop[c] = true;
        for (int c = 0x80; c < 0x100; ++c)
            stop[c] = true;
        stop[int('"')] = stop[int('\\')] = true;
        stop[int('/')] = slash;
    }
};
inline constexpr StopTable kWriteStops(false), kWriteStopsWithSlash(true), kReadStops(false);

} // namespace common::json::streamtext
