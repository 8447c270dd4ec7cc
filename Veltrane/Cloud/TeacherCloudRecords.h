/*
 * Each record names its fields once, in jsonFields, as pairs of a JSON key and a member pointer,
 * and the common helpers work from that list. Records nest: a sign-in result can hold a session, a
 * job can hold a packet, and a studio summary holds its members and invitations. The two error
 * classes separate a reply with a failing status from no reply at all, which lets callers decide
 * whether to look again, repeat or give up.
 */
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

    // Reading, writing and comparing all go by this list. A member added to the struct but not
    // here would be left out of all three, and a changed key no longer fits sessions already kept.
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("accountID", &TeacherCloudSession::accountID),
                          field("sessionToken", &TeacherCloudSession::sessionToken),
                          field("expiresAt", &TeacherCloudSession::expiresAt)};
    }
    bool operator==(const TeacherCloudSession& other) const { return common::json::equalFields(*this, other); }
    // Valid while the expiry lies strictly after `now`.
    bool valid(const QDateTime& now) const;

    static TeacherCloudSession fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A reply whose status is outside 200 to 299; the message is the service's detail text.
class TeacherCloudHTTPError : public common::UserFacingError {
public:
    TeacherCloudHTTPError(int status, QString detail) : common::UserFacingError(detail), m_status(status) {}
    // TeacherCloud::prepare decides by this number: 404 on a lookup means there is no job yet, and
    // 500 or more on a creation leaves open whether one was made.
    int status() const noexcept { return m_status; }
    // The base class holds the text as its message, so a screen that shows message() shows the
    // same words.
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
    // Defined by exclusion: a timeout, a lost connection and a failed connect qualify. A kind
    // added to the enum would count as worth repeating unless it is excluded here as well.
    bool worthRepeating() const noexcept { return m_kind != Kind::other; }

private:
    Kind m_kind;
};

struct TeacherWebChallenge {
    QString challengeID;
    QString pollToken;
    QString authorizationURL;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("challengeID", &TeacherWebChallenge::challengeID),
                          field("pollToken", &TeacherWebChallenge::pollToken),
                          field("authorizationURL", &TeacherWebChallenge::authorizationURL)};
    }
    static TeacherWebChallenge fromJson(const common::json::Value& v);
};

struct TeacherWebResult {
    QString state;
    // Optional, so a result can carry a state alone; test it before use.
    std::optional<TeacherCloudSession> session;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("state", &TeacherWebResult::state),
                          field("session", &TeacherWebResult::session)};
    }
    static TeacherWebResult fromJson(const common::json::Value& v);
};

// prepare accepts a packet only if version, lesson, transcript hash and digest length all fit. The
// default version 0 is not the accepted 1, so an unfilled packet is refused.
struct TeacherCloudPacket {
    qint64 version = 0;
    QUuid lessonID;
    // Must equal the lower-case hex SHA-256 of the trimmed transcript, as transcriptDigest builds
    // it.
    QString transcriptSHA256;
    // Goes into the result for the teacher but not into the text of the student's mail, which is
    // built from wrapUp, practiceSteps and materials.
    QString privateNotes;
    QString wrapUp;
    QStringList practiceSteps;
    // At most 24 are accepted, and each has to match the lesson, the catalogue or the transcript.
    std::vector<TeacherMaterial> materials;
    // Handed on in the result; like the private notes, these stay out of the mail.
    QStringList materialWarnings;
    // Has to be 64 characters long and is passed on unchanged in the result.
    QString digest;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("version", &TeacherCloudPacket::version),
                          field("lessonID", &TeacherCloudPacket::lessonID),
                          field("transcriptSHA256", &TeacherCloudPacket::transcriptSHA256),
                          field("privateNotes", &TeacherCloudPacket::privateNotes),
                          field("wrapUp", &TeacherCloudPacket::wrapUp),
                          field("practiceSteps", &TeacherCloudPacket::practiceSteps),
                          field("materials", &TeacherCloudPacket::materials),
                          field("materialWarnings", &TeacherCloudPacket::materialWarnings),
                          field("digest", &TeacherCloudPacket::digest)};
    }
    static TeacherCloudPacket fromJson(const common::json::Value& v);
};

struct TeacherCloudJob {
    QUuid lessonID;
    // "queued" and "dispatched" are polled further, "uncertain" gets its own message, and
    // "complete" counts only together with a packet. As plain text, an unfamiliar state still fits
    // the field and is then refused as not complete.
    QString state;
    std::optional<TeacherCloudPacket> packet;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("lessonID", &TeacherCloudJob::lessonID),
                          field("state", &TeacherCloudJob::state),
                          field("packet", &TeacherCloudJob::packet)};
    }
    static TeacherCloudJob fromJson(const common::json::Value& v);
};

struct TeacherStudioSummary {
    struct Member {
        QString id;
        QString label;
        static constexpr auto jsonFields() {
            using common::json::field;
            return std::tuple{field("id", &Member::id),
                              field("label", &Member::label)};
        }
        static Member fromJson(const common::json::Value& v);
    };
    struct Invitation {
        QString id;
        QString label;
        double expiresAt = 0;
        static constexpr auto jsonFields() {
            using common::json::field;
            return std::tuple{field("id", &Invitation::id),
                              field("label", &Invitation::label),
                              field("expiresAt", &Invitation::expiresAt)};
        }
        static Invitation fromJson(const common::json::Value& v);
    };
    // The studio screen compares this with each member's id, and the row that matches cannot be
    // removed.
    QString ownerID;
    std::vector<Member> members;
    std::vector<Invitation> invitations;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("ownerID", &TeacherStudioSummary::ownerID),
                          field("members", &TeacherStudioSummary::members),
                          field("invitations", &TeacherStudioSummary::invitations)};
    }
    static TeacherStudioSummary fromJson(const common::json::Value& v);
};

// The answer to creating an invitation. The invitations listed in the summary carry no code, so
// the code has to be taken from this record.
struct TeacherStudioInvite {
    QString id;
    QString code;
    // Put as a whole number into the footnote under the code: 7 reads "within 7 days".
    qint64 expiresInDays = 0;
    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &TeacherStudioInvite::id),
                          field("code", &TeacherStudioInvite::code),
                          field("expiresInDays", &TeacherStudioInvite::expiresInDays)};
    }
    static TeacherStudioInvite fromJson(const common::json::Value& v);
};

// The signed-in account's place in a studio, as the service tells it.
enum class TeacherStudioRole { none, owner, member };
