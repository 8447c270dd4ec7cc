#include "Common/Digest.h"

#include <QCryptographicHash>

namespace common::digest {

QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

QString sha256Hex(const QByteArray& data) { return QString::fromLatin1(sha256(data).toHex()); }

bool isSha256Hex(const QString& text) {
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

} // namespace common::digest
