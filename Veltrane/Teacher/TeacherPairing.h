#pragma once

// What the app needs to reach the teacher's own Mac: the service's address, a bearer token and
// the SHA-256 pin of its certificate. Kept only in the keychain and in memory.

#include "Common/JsonFwd.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

struct TeacherPairing {
    qint64 version = 0;
    QString endpoint;
    QString token;
    QString certificateSHA256;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("version", &TeacherPairing::version),
                          field("endpoint", &TeacherPairing::endpoint),
                          field("token", &TeacherPairing::token),
                          field("certificateSHA256", &TeacherPairing::certificateSHA256)};
    }
    bool operator==(const TeacherPairing&) const = default;

    // Version 1; an https endpoint without user, password, query or fragment on a private host
    // (127.0.0.1, localhost, a ".local" name, or an address in 100.64.0.0/10); a token of at
    // least 32 characters; a pin of 64 hexadecimal digits. Throws TeacherError "Invalid local
    // Mac pairing file.".
    void validate() const;

    // A connection link "zto-veltrane://pair#" + the record's JSON in unpadded base64url (the
    // standard alphabet and padding read the same): host "pair", empty path, no query, a
    // fragment under 8192 characters. Returns the validated record; throws TeacherError
    // "Invalid computer connection code", the JSON's decoding error or the record's own.
    static TeacherPairing readConnectionLink(const QUrl& link);

    // Whether a host is one the pairing may name.
    static bool isPrivateHost(const QString& host);

    // All four keys required, others ignored; the values are checked by validate().
    static TeacherPairing fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
