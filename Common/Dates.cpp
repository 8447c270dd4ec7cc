#include "Common/Dates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace common::dates {

QDateTime wholeSeconds(const QDateTime& date) {
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

QString formatISO8601(const QDateTime& date) {
    return wholeSeconds(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> parseISO8601(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!date.isValid() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    qint64 secs = QDateTime(date, QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
    if (m.captured(7) != QLatin1String("Z")) {
        const int oh = m.captured(9).toInt(), om = m.captured(10).toInt();
        if (oh > 23 || om > 59)
            return std::nullopt;
        const qint64 offset = qint64(oh) * 3600 + qint64(om) * 60;
        secs += (m.captured(8) == QLatin1String("+")) ? -offset : offset;
    }
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

} // namespace common::dates
