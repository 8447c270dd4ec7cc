#pragma once

// The teacher computer's connection link, written by the setup companion and read by the app:
// "zto-veltrane://pair#" followed by the connection record's JSON (keys sorted, compact, "/"
// escaped) in unpadded base64url.

#include "Common/JsonFwd.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace pairinglink {

inline const QString scheme = QStringLiteral("zto-veltrane");
inline const QString prefix = QStringLiteral("zto-veltrane://pair#");
// The app reads a fragment only below this length.
inline constexpr int fragmentLimit = 8192;

// Whether a host is one a pairing may name: 127.0.0.1, localhost, a name under ".local" (cut
// at a label boundary), or a literal dotted IPv4 address inside 100.64.0.0/10.
bool isPrivateHost(const QString& host);

// The link for a record object, every member carried as it is.
QString linkFor(const common::json::Value& record);

// The record's JSON bytes in a link: scheme "zto-veltrane", host "pair", empty path, no query,
// a fragment under the limit in base64url or the standard alphabet, with or without padding.
// None for anything else.
std::optional<QByteArray> payload(const QUrl& link);

} // namespace pairinglink
