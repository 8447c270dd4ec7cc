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

// The keychain item of the paired Mac (service "Veltrane.LocalTeacher", account "paired-mac").
// Where no secret service runs, a saved record is kept in memory for this run only.
class TeacherClient {
public:
    TeacherClient() = delete;

    // The stored record, validated as a fresh one is: a keychain item can be old, hand-made or
    // damaged, and a record that passes nowhere else must not reach the network here.
    struct Loaded {
        std::optional<TeacherPairing> pairing;
        bool refused = false; // an item was stored but does not decode or is not a valid record
    };
    static QCoro::Task<Loaded> readPairing();
    // The valid stored record, or none (no item, or one that was refused).
    static QCoro::Task<std::optional<TeacherPairing>> loadPairing();
    enum class Kept { inKeychain, forThisRunOnly };
    // Validates, then stores. Without a secret service the record is kept in memory for this
    // run (forThisRunOnly). Throws TeacherError "Invalid local computer pairing file.", "Mac pairing
    // could not be updated." (an existing item could not be replaced) or "Mac pairing could not
    // be saved securely." (none could be added).
    static QCoro::Task<Kept> savePairing(TeacherPairing pairing);
    // Forgets the record kept for the run (tests).
    static void forgetRunPairing();
};
