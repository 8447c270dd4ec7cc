/*
 * Converts between chart text and the two fret forms the guitar tests use: ints with −1 for a
 * muted string, and optionals that are empty for one.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Frets written as in chord charts: "× 3 2 0 1 0", × for a muted string.
inline std::vector<int> fretsOf(const QString& text) {
    std::vector<int> out;
    // toInt() gives 0 for text it cannot read, so a mistyped fret becomes an open string.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(part == QStringLiteral("×") ? -1 : part.toInt());
    return out;
}

inline std::vector<std::optional<int>> optionalFretsOf(const QString& text) {
    std::vector<std::optional<int>> out;
    for (int f : fretsOf(text))
        out.push_back(f < 0 ? std::nullopt : std::optional<int>(f));
    return out;
}

// Reverses optionalFretsOf for single-spaced charts.
inline QString textOf(const std::vector<std::optional<int>>& frets) {
    QStringList parts;
    for (const auto& f : frets)
        parts << (f ? QString::number(*f) : QStringLiteral("×"));
    return parts.join(QLatin1Char(' '));
}
