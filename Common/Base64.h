#pragma once

#include <QByteArray>
#include <optional>

namespace common::base64 {

// Standard alphabet with "=" padding to a multiple of four. Decoding is strict: any
// character outside the alphabet (whitespace included), a wrong length or misplaced
// padding gives none.
QByteArray encode(const QByteArray& data);
std::optional<QByteArray> decode(const QByteArray& text);

// URL-safe alphabet ("-" and "_") without padding. Decoding refuses "=", characters
// outside the alphabet and lengths that leave one character over (length % 4 == 1).
QByteArray encodeURL(const QByteArray& data);
std::optional<QByteArray> decodeURL(const QByteArray& text);

} // namespace common::base64
