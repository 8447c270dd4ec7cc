/*
 * Writes UUIDs as text without braces, in either case, and reads back only that 36-character form.
 */
#include "Common/UuidText.h"

namespace common::uuids {

QString upper(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

QString lower(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toLower(); }

std::optional<QUuid> parse(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    // Checked by hand because QUuid::fromString() accepts other forms too, such as one in braces.
    // The dashes part groups of 8, 4, 4, 4 and 12 digits.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash) {
            if (c != u'-')
                return std::nullopt;
        } else {
            const char16_t u = c.unicode();
            const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            if (!hex)
                return std::nullopt;
        }
    }
    const QUuid uuid = QUuid::fromString(text);
    // A null result can mean failure or the valid all-zero UUID, so the text decides.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

QUuid make() { return QUuid::createUuid(); }

} // namespace common::uuids
