#pragma once

#include <QString>

namespace common::text {

// Number of user-perceived characters (extended grapheme clusters): "é" written as
// e + combining accent counts once, a flag emoji counts once.
qsizetype characterCount(const QString& text);

// Removes whitespace and newlines at both ends (Unicode white space, not only ASCII).
QString trimmed(const QString& text);

// The first `count` user-perceived characters.
QString prefixCharacters(const QString& text, qsizetype count);
// The last `count` user-perceived characters.
QString suffixCharacters(const QString& text, qsizetype count);

// A name to offer when saving a copy: `title` with what a file name cannot hold where it may be
// copied to (slashes, control characters, : * ? " < > |) made "-", white space collapsed, leading
// dots dropped, `fallback` when nothing is left, then "." + `suffix` (none when empty).
QString readableFileName(const QString& title, const QString& fallback, const QString& suffix);

} // namespace common::text
