#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace common::dates {

// "2026-01-02T03:04:05Z": UTC, whole seconds. A date with sub-second precision is
// truncated to the second before it is written.
QString formatISO8601(const QDateTime& date);

// Accepts only the form we write, "YYYY-MM-DDTHH:MM:SSZ": fractions, offsets, missing
// zones and impossible dates are refused. Returns the instant in UTC.
std::optional<QDateTime> parseISO8601(const QString& text);

// The internet date-time form with whole seconds: "Z" or an offset "+HH:MM"/"-HH:MM" is
// required, fractions and impossible fields are refused (Qt's ISO reader takes both). Lesson
// times carry their offsets, so this reader keeps accepting them whatever parseISO8601 does.
std::optional<QDateTime> parseInternetDateTime(const QString& text);

// The date cut to whole seconds, in UTC: what a save and a load round trip keeps.
QDateTime wholeSeconds(const QDateTime& date);

} // namespace common::dates
