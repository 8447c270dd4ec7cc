/*
 * Writes and reads time stamps of whole seconds in UTC. Both readers leave the first 19 characters
 * to datesLocalPart and differ in the zone they accept after them. Input that doesn't fit gives an
 * empty optional.
 */
#include "Common/Dates.h"

namespace common::dates {

QDateTime wholeSeconds(const QDateTime& date) {
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

QString formatISO8601(const QDateTime& date) {
    return wholeSeconds(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

namespace {

// Digits at fixed positions, or -1.
int datesNumber(const QString& text, qsizetype at, qsizetype length) {
    // The caller makes sure that the text reaches at + length, as no bound is checked here.
    int value = 0;
    for (qsizetype i = at; i < at + length; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS" at the start of text, as UTC.
std::optional<QDateTime> datesLocalPart(const QString& text) {
    // The length comes first because the tests after it index the text, and the fields read below
    // reach position 18.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int y = datesNumber(text, 0, 4), mo = datesNumber(text, 5, 2), d = datesNumber(text, 8, 2),
              h = datesNumber(text, 11, 2), mi = datesNumber(text, 14, 2), s = datesNumber(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    const QDate date(y, mo, d);
    // QDate has already refused days such as 30 February; hour 24 and second 60 are refused here.
    if (!date.isValid() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return QDateTime(date, QTime(h, mi, s), Qt::UTC);
}

} // namespace

std::optional<QDateTime> parseISO8601(const QString& text) {
    // Fixed positions: "YYYY-MM-DDTHH:MM:SSZ".
    if (text.size() != 20 || text[19] != u'Z')
        return std::nullopt;
    return datesLocalPart(text);
}

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
    if (text.size() == 20 && text[19] == u'Z')
        return datesLocalPart(text);
    if (text.size() != 25 || (text[19] != u'+' && text[19] != u'-') || text[22] != u':')
        return std::nullopt;
    const auto local = datesLocalPart(text);
    const int hours = datesNumber(text, 20, 2), minutes = datesNumber(text, 23, 2);
    if (!local || hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
        return std::nullopt;
    const qint64 offset = qint64(hours) * 3600 + qint64(minutes) * 60;
    // Local time ahead of UTC has its offset taken off: "12:00:00+02:00" gives 7200 seconds and
    // becomes 10:00:00 UTC.
    return local->addSecs(text[19] == u'+' ? -offset : offset);
}

} // namespace common::dates
