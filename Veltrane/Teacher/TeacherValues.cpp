/*
 * Converts between QDateTime and seconds counted from the 2001 reference, and forwards the text
 * helpers to the common text code. The JSON codec passes the number through untouched; only the
 * QDateTime conversions work in whole milliseconds.
 */
#include "Veltrane/Teacher/TeacherValues.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Common/Text.h"

#include <cmath>

namespace {
// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 kReferenceMs = 978'307'200'000LL;
} // namespace

TeacherDate TeacherDate::fromDateTime(const QDateTime& moment) {
    // Subtracting as integers first keeps milliseconds exact: 978307200500 ms since 1970 gives
    // 500, then 0.5 seconds.
    return {double(moment.toMSecsSinceEpoch() - kReferenceMs) / 1000.0};
}

TeacherDate common::json::Codec<TeacherDate>::decode(const Value& v) { return {Codec<double>::decode(v)}; }

common::json::Value common::json::Codec<TeacherDate>::encode(const TeacherDate& d) { return d.seconds; }

QDateTime TeacherDate::toDateTime() const {
    // NaN and infinity have no millisecond value to round to, so they become an invalid QDateTime.
    if (!std::isfinite(seconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(kReferenceMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

TeacherDate TeacherDate::now() { return fromDateTime(common::Clock::shared().now()); }

namespace teachertext {

bool same(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // Normalizing allocates, so it runs only after the plain comparison has failed.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

qsizetype count(const QString& text) { return common::text::characterCount(text); }

QString trimmed(const QString& text) { return common::text::trimmed(text); }

QString suffixCharacters(const QString& text, qsizetype count) { return common::text::suffixCharacters(text, count); }

} // namespace teachertext
