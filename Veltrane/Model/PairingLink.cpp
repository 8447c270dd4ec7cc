/*
 * Builds and reads the link that carries a connection record in its fragment, and decides which
 * hosts a pairing may name. linkFor() writes the record as JSON and encodes it; payload() undoes
 * the encoding and returns raw bytes, leaving the JSON unparsed.
 */
#include "Veltrane/Model/PairingLink.h"

#include "Common/Base64.h"
#include "Common/Json.h"

#include <QHostAddress>

namespace pairinglink {

bool isPrivateHost(const QString& host) {
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return true;
    // A name under ".local", cut at a label boundary: "mac.local", never "evillocal".
    if (host.endsWith(QLatin1String(".local")) && host.size() > 6 && !host.startsWith(QLatin1Char('.')))
        return true;
    // Only a literal dotted IPv4 address inside the shared address space 100.64.0.0/10.
    QHostAddress address;
    // The dot count and the round trip through toString() admit only the canonical four-part
    // spelling, so shortened or zero-padded forms are refused.
    if (host.count(QLatin1Char('.')) != 3 || !address.setAddress(host)
        || address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != host)
        return false;
    // A 10-bit prefix leaves the second number free from 64 to 127.
    return address.isInSubnet(QHostAddress(QStringLiteral("100.64.0.0")), 10);
}

QString linkFor(const common::json::Value& record) {
    common::json::WriteOptions options;
    options.escapeSlashes = true;
    const QByteArray json = common::json::writeBytes(record, options);
    return prefix + QString::fromLatin1(common::base64::encodeURL(json));
}

std::optional<QByteArray> payload(const QUrl& link) {
    if (link.scheme() != scheme || link.host() != QLatin1String("pair") || !link.path().isEmpty() || link.hasQuery()
        || !link.hasFragment())
        return std::nullopt;
    QString fragment = link.fragment(QUrl::FullyEncoded);
    if (fragment.size() >= fragmentLimit)
        return std::nullopt;
    // Both alphabets are brought to the standard one, then padded to a multiple of four: 6
    // characters gain two "=".
    fragment.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (fragment.size() % 4 != 0)
        fragment.append(QLatin1Char('='));
    const auto decoded = QByteArray::fromBase64Encoding(fragment.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace pairinglink
