#pragma once

// What the cloud service and the client exchange: the signed-in session, the errors of a
// request, the sign-in records, the wrap-up job and its packet, and the studio records.

#include "Common/Error.h"
#include "Common/JsonFwd.h"
#include "Veltrane/Teacher/TeacherMaterial.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

// The signed-in session, kept in the keychain; the same form arrives in the sign-in result.
struct TeacherCloudSession {
    QUuid accountID;
    QString sessionToken;
    double expiresAt = 0; // seconds since 1970

    bool operator==(const TeacherCloudSession&) const = default;
    // Valid while the expiry lies strictly after `now`.
    bool valid(const QDateTime& now) const;

    static TeacherCloudSession fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A reply whose status is outside 200 to 299; the message is the service's detail text.
class TeacherCloudHTTPError : public common::UserFacingError {
public:
    TeacherCloudHTTPError(int status, QString detail) : common::UserFacingError(detail), m_status(status) {}
    int status() const noexcept { return m_status; }
    const QString& detail() const noexcept { return message(); }

private:
    int m_status;
};

// A transfer that brought no HTTP reply. A GET is sent again after the kinds that may pass.
class TeacherCloudTransportError : public common::UserFacingError {
public:
    enum class Kind { timedOut, connectionLost, cannotConnect, other };
    TeacherCloudTransportError(Kind kind, QString text) : common::UserFacingError(std::move(text)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    bool worthRepeating() const noexcept { return m_kind != Kind::other; }

private:
    Kind m_kind;
};

struct TeacherWebChallenge {
    QString challengeID;
    QString pollToken;
    QString authorizationURL;
    static TeacherWebChallenge fromJson(const common::json::Value& v);
};

struct TeacherWebResult {
    QString state;
    std::optional<TeacherCloudSession> session;
    static TeacherWebResult fromJson(const common::json::Value& v);
};

struct TeacherCloudPacket {
    qint64 version = 0;
    QUuid lessonID;
    QString transcriptSHA256;
    QString privateNotes;
    QString wrapUp;
    QStringList practiceSteps;
    std::vector<TeacherMaterial> materials;
    QStringList materialWarnings;
    QString digest;
    static TeacherCloudPacket fromJson(const common::json::Value& v);
};

struct TeacherCloudJob {
    QUuid lessonID;
    QString state;
    std::optional<TeacherCloudPacket> packet;
    static TeacherCloudJob fromJson(const common::json::Value& v);
};

struct TeacherStudioSummary {
    struct Member {
        QString id;
        QString label;
    };
    struct Invitation {
        QString id;
        QString label;
        double expiresAt = 0;
    };
    QString ownerID;
    std::vector<Member> members;
    std::vector<Invitation> invitations;
    static TeacherStudioSummary fromJson(const common::json::Value& v);
};

struct TeacherStudioInvite {
    QString id;
    QString code;
    qint64 expiresInDays = 0;
    static TeacherStudioInvite fromJson(const common::json::Value& v);
};

// The signed-in account's place in a studio, as the service tells it.
enum class TeacherStudioRole { none, owner, member };
