/*
 * Answers HTTPS requests from in-memory maps that a test can read and change directly. A request
 * enters through handle(), which logs it, gives a matching override the first chance to answer,
 * and otherwise passes it to route(). There the two sign-in routes come first; the others need a
 * bearer token found in sessions, and studio paths go on to studio(). A sign-in runs start,
 * approve() by the test, then polls until a session is issued, whose token opens the remaining
 * routes.
 */
#pragma once

// The cloud service as the app knows it, on loopback HTTPS, for tests: web sign-in with its
// challenge, proof and polls; sign-out and account deletion; one wrap-up job per lesson that
// moves through the states a test scripts; studios with invitations, joining, removal and
// leaving. A test can make any route answer with another status and a "detail", answer late,
// never, with an oversized body, or drop the connection.

#include "support/LoopbackHttps.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <deque>
#include <map>
#include <set>

namespace testsupport {

using HttpRequest = LoopbackHttps::Request;
using HttpReply = LoopbackHttps::Response;

// The server's handler captures this object's address, so the object must stay where it was built
// for as long as requests can arrive.
class FakeCloudService {
public:
    // One request as it arrived, with the path already stripped of /api. Requests answered by an
    // override are recorded as well.
    struct Recorded {
        QByteArray method;
        QString path;
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        // A body that is not a JSON object gives an empty object, so a test sees missing values
        // rather than an error.
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    // A reply in place of the service's own, for `count` requests (or every one with -1),
    // after letting `after` requests through to the service.
    struct Override {
        HttpReply reply;
        // Used up by one per answered request and the entry is erased on reaching 0; a negative
        // count is never lowered, so the override stays until the test removes it.
        int count = 1;
        // With after = 2 and count = 1, the first two requests reach the service, the third gets
        // the reply and the fourth reaches the service again.
        int after = 0;
    };

    struct Session {
        QUuid accountID;
        QString token;
        // Only handed to the client: caller() looks at the token alone, so a session past this
        // time is still accepted until it is erased from sessions.
        double expiresAt = 0;
        // The account ID goes out in upper case here, whereas id() gives the lower-case form used
        // in the job and studio replies.
        QByteArray json() const {
            return QJsonDocument(QJsonObject{{"accountID", accountID.toString(QUuid::WithoutBraces).toUpper()},
                                             {"sessionToken", token},
                                             {"expiresAt", expiresAt}})
                .toJson(QJsonDocument::Compact);
        }
    };

    struct Job {
        // Must hold at least one state whenever a reply is built, because jobReply() reads the
        // front without checking.
        std::deque<QString> states; // the next look-ups' states; the last one stays
        QJsonObject submission;
        std::optional<QJsonObject> packet; // the finished packet, when the test gives its own
        QUuid lessonID;
    };

    static inline const QString appleHost = QStringLiteral("appleid.apple.com");

    // The handler is set before listening starts, so no request can come in without one.
    explicit FakeCloudService(const SelfSigned& identity) : server(identity) {
        server.handler = [this](const HttpRequest& r) { return handle(r); };
        server.listen();
    }

    // The faults a test gives an answer.
    static HttpReply silent() { return withFault(LoopbackHttps::Fault::silent); }
    static HttpReply droppedMidway() { return withFault(LoopbackHttps::Fault::cutShort); }

    // The port is the one the server listens on, so it is read from there at each call. The /api
    // part must match the prefix that handle() strips.
    QString baseURL() const { return QStringLiteral("https://127.0.0.1:%1/api").arg(server.port()); }

    // A signed-in account as the service would hand it out.
    Session issueSession(QUuid account = QUuid::createUuid(), double expiresAt = 4'000'000'000.0) {
        // Each call makes a fresh token, so one account can hold several sessions at once, as if
        // signed in on several devices.
        Session s{account, QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128), expiresAt};
        sessions[s.token] = s.accountID;
        accounts.insert(account);
        return s;
    }

    // The user finished Apple's page: the challenge's polls turn "complete" after `pollsPending` more.
    void approve(const QString& challengeID, QUuid account, int pollsPending = 0) {
        // The ID should come from a start reply: an unknown one creates a new challenge with an
        // empty poll token.
        Challenge& c = challenges[challengeID];
        c.account = account;
        c.approved = true;
        c.pollsPending = pollsPending;
    }

    // Builds the packet a finished job carries for its submission.
    static QJsonObject packetFor(const QJsonObject& submission) {
        // The hash covers the trimmed transcript in UTF-8, so spaces or line breaks around the
        // text do not change it, but any change inside does.
        const QByteArray trimmed = submission.value("transcript").toString().trimmed().toUtf8();
        return {{"version", 1},
                {"lessonID", submission.value("lessonID").toString().toUpper()},
                {"transcriptSHA256", QString::fromLatin1(QCryptographicHash::hash(trimmed, QCryptographicHash::Sha256).toHex())},
                {"privateNotes", "Watch the left hand."},
                {"wrapUp", "Great work on the shuffle today."},
                {"practiceSteps", QJsonArray{"Shuffle at 80 BPM", "Swap the fills"}},
                {"materials", QJsonArray{}},
                {"materialWarnings", QJsonArray{}},
                {"digest", QString(64, QLatin1Char('a'))}};
    }

    LoopbackHttps server;
    std::vector<Recorded> log;
    // The key must match exactly, as in "POST /jobs"; a path holding an ID needs the full path
    // with that ID.
    std::map<QString, Override> overrides; // "METHOD /path" (without the base path) → reply
    std::map<QString, QUuid> sessions; // token → account
    std::set<QUuid> accounts;
    // The key is the lessonID string just as the submission spells it, and look-ups are
    // case-sensitive, so a later GET must use the same spelling.
    std::map<QString, Job> jobs; // lesson id in lower case → job
    // Copied into a job at its first submission; changing it afterwards affects new jobs only. It
    // must not be empty.
    std::deque<QString> newJobStates{QStringLiteral("queued"), QStringLiteral("complete")};
    QString authorizationURLOverride;

    // Studios: owner account → members and invitations.
    struct Studio {
        std::vector<QUuid> members; // the owner first
        std::map<QString, std::pair<QString, QString>> invitations; // id → label, code
    };
    // The routes keep an account in at most one studio, and ownerOf() relies on that by returning
    // the first match. A test that fills this map itself should keep to it, with the owner listed
    // among the members.
    std::map<QUuid, Studio> studios;

    // Matches the path without /api and whatever the method, in order of arrival. The result holds
    // copies, so it stays valid while the log grows.
    std::vector<Recorded> requestsTo(const QString& path) const {
        std::vector<Recorded> out;
        for (const Recorded& r : log)
            if (r.path == path)
                out.push_back(r);
        return out;
    }

private:
    struct Challenge {
        QString pollToken;
        bool approved = false;
        int pollsPending = 0;
        QUuid account;
    };
    std::map<QString, Challenge> challenges;
    // Shared by challenges and invitations: after one sign-in start, the first invitation is
    // invite-2 with CODE2.
    int m_counter = 0;

    static HttpReply json(int status, const QJsonValue& value) {
        HttpReply r;
        r.status = status;
        // QJsonDocument holds only an object or an array, so the null that GET /studio needs is
        // written by hand; any other kind of value would come out as null too.
        r.body = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
               : value.isArray()  ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                  : QByteArrayLiteral("null");
        r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        return r;
    }
    static HttpReply withFault(LoopbackHttps::Fault fault) {
        HttpReply r;
        r.fault = fault;
        return r;
    }
    static HttpReply detail(int status, const QString& text) { return json(status, QJsonObject{{"detail", text}}); }

    static QString id(const QUuid& u) { return u.toString(QUuid::WithoutBraces); }

    // Finds the account behind the bearer token. A missing header reads as empty and fails the
    // prefix test, so no header, another scheme and an unknown token all give nullopt. Header
    // names are looked up in lower case.
    std::optional<QUuid> caller(const HttpRequest& r) const {
        const QByteArray auth = r.headers.value("authorization");
        if (!auth.startsWith("Bearer "))
            return std::nullopt;
        const auto it = sessions.find(QString::fromUtf8(auth.mid(7)));
        if (it == sessions.end())
            return std::nullopt;
        return it->second;
    }

    // Searches the member lists, where the owner is listed too, so an owner gets their own account
    // back. Comparing the result with the account therefore tells owner from member, and nullopt
    // means no studio.
    std::optional<QUuid> ownerOf(const QUuid& account) const {
        for (const auto& [owner, studio] : studios)
            if (std::find(studio.members.begin(), studio.members.end(), account) != studio.members.end())
                return owner;
        return std::nullopt;
    }

    HttpReply handle(const HttpRequest& r) {
        QString path = r.path;
        const QString prefix = QStringLiteral("/api");
        if (path.startsWith(prefix))
            path = path.mid(prefix.size());
        // Logged before anything can answer, so a test can also check requests that met an
        // override or were refused.
        log.push_back({r.method, path, r.headers, r.body});
        const QString key = QString::fromLatin1(r.method) + QLatin1Char(' ') + path;
        // The old value of after is tested and then lowered: 1 lets one request pass, and from 0
        // downwards the override answers. It is lowered only for requests whose key matches.
        if (auto it = overrides.find(key); it != overrides.end() && it->second.after-- <= 0) {
            // Copied first, since the erase below destroys the entry it comes from.
            HttpReply reply = it->second.reply;
            if (it->second.count > 0 && --it->second.count == 0)
                overrides.erase(it);
            return reply;
        }
        return route(r, path);
    }

    HttpReply route(const HttpRequest& r, const QString& path) {
        const QByteArray& m = r.method;
        if (m == "POST" && path == "/auth/apple/web/start") {
            // The override of the URL changes only the address handed out; the challenge is
            // registered either way and can be approved and polled as usual.
            const QString challengeID = QStringLiteral("challenge-%1").arg(++m_counter);
            challenges[challengeID].pollToken = QStringLiteral("proof-%1").arg(m_counter);
            const QString url = authorizationURLOverride.isEmpty()
                ? QStringLiteral("https://%1/auth/authorize?client_id=veltrane&state=%2").arg(appleHost, challengeID)
                : authorizationURLOverride;
            return json(200, QJsonObject{{"challengeID", challengeID},
                                         {"pollToken", challenges[challengeID].pollToken},
                                         {"authorizationURL", url}});
        }
        if (m == "GET" && path.startsWith("/auth/apple/web/result/")) {
            // 23 is the length of the route's prefix; what follows is the challenge ID,
            // percent-decoded. The fixed offsets in the routes below work the same way and must
            // change along with their prefixes.
            const QString challengeID = QUrl::fromPercentEncoding(path.mid(23).toUtf8());
            auto it = challenges.find(challengeID);
            if (it == challenges.end())
                return detail(404, "Sign-in request not found.");
            Challenge& c = it->second;
            // The proof is checked before the state, so a poll with the wrong token neither learns
            // the state nor uses up a pending answer.
            if (QString::fromUtf8(r.headers.value("x-veltrane-web-proof")) != c.pollToken)
                return detail(403, "Sign-in proof did not match.");
            // Polls before approval do not lower the counter. After approve() with pollsPending =
            // 2, two polls answer "pending" and the third completes.
            if (!c.approved || c.pollsPending-- > 0)
                return json(200, QJsonObject{{"state", "pending"}});
            // The challenge is kept, so polling again after completion issues another session for
            // the same account.
            const Session s = issueSession(c.account);
            return json(200, QJsonObject{{"state", "complete"}, {"session", QJsonDocument::fromJson(s.json()).object()}});
        }
        // From here on a session is required; the sign-in routes have to stay above this, as their
        // callers have no token yet.
        const std::optional<QUuid> account = caller(r);
        if (!account)
            return detail(401, "Your cloud session has ended. Sign in again.");
        if (m == "POST" && path == "/auth/logout") {
            // Ends only the session that made the request; the account's other tokens keep
            // working.
            sessions.erase(QString::fromUtf8(r.headers.value("authorization").mid(7)));
            return json(200, QJsonObject{{"signedOut", true}});
        }
        if (m == "DELETE" && path == "/account") {
            // Signs the account out everywhere. erase() returns the next iterator, so the loop
            // must not step forward itself after removing an entry.
            for (auto it = sessions.begin(); it != sessions.end();)
                it = it->second == *account ? sessions.erase(it) : std::next(it);
            accounts.erase(*account);
            return json(200, QJsonObject{{"deleted", true}});
        }
        if (m == "POST" && path == "/jobs") {
            const QJsonObject submission = QJsonDocument::fromJson(r.body).object();
            // A body that cannot be parsed reads as an empty object and so ends here with 400 as
            // well.
            if (submission.value("consentVersion").toString() != "text-only-openai-v1")
                return detail(400, "Consent is missing.");
            const QString lesson = submission.value("lessonID").toString();
            // Finds the lesson's existing job or makes one. A second submission replaces the text
            // but keeps the states, so a finished job answers "complete" at once, and a test can
            // script the states before the app submits.
            Job& job = jobs[lesson];
            job.submission = submission;
            job.lessonID = QUuid(lesson);
            if (job.states.empty())
                job.states = newJobStates;
            // Submitting reports the first state without using it up; only look-ups move the job
            // on.
            return json(200, jobReply(job, false));
        }
        if (m == "GET" && path.startsWith("/jobs/")) {
            auto it = jobs.find(QUrl::fromPercentEncoding(path.mid(6).toUtf8()));
            if (it == jobs.end())
                return detail(404, "No job for this lesson.");
            return json(200, jobReply(it->second, true));
        }
        if (path.startsWith("/studio"))
            return studio(r, path, *account);
        return detail(404, "Not found.");
    }

    // With the states queued and complete, the POST answers "queued" and the first GET drops that
    // and answers "complete". The last state is never dropped, so later look-ups repeat it.
    QJsonObject jobReply(Job& job, bool advance) {
        if (advance && job.states.size() > 1)
            job.states.pop_front();
        const QString state = job.states.front();
        QJsonObject reply{{"lessonID", id(job.lessonID)}, {"state", state}};
        // Built at the time of the reply, so a default packet follows the latest submission.
        if (state == "complete")
            reply.insert("packet", job.packet ? *job.packet : packetFor(job.submission));
        return reply;
    }

    HttpReply studio(const HttpRequest& r, const QString& path, const QUuid& account) {
        const QByteArray& m = r.method;
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        // Worked out once, before a route changes anything: it describes the caller's membership
        // as the request arrived.
        const std::optional<QUuid> owner = ownerOf(account);
        if (m == "GET" && path == "/studio/role")
            return json(200, QJsonObject{{"role", !owner ? "none" : *owner == account ? "owner" : "member"}});
        if (m == "GET" && path == "/studio") {
            // A plain member gets null just like someone without a studio; only the owner sees the
            // summary.
            if (!owner || *owner != account)
                return json(200, QJsonValue::Null);
            return json(200, summary(account));
        }
        if (m == "POST" && path == "/studio/invitations") {
            if (owner && *owner != account)
                return detail(403, "Only the studio owner can invite teachers.");
            Studio& s = studios[account];
            // The first invitation founds the studio, with the inviting account as its first
            // member.
            if (s.members.empty())
                s.members.push_back(account);
            const QString invitation = QStringLiteral("invite-%1").arg(++m_counter);
            const QString code = QStringLiteral("CODE%1").arg(m_counter);
            s.invitations[invitation] = {body.value("label").toString(), code};
            return json(200, QJsonObject{{"id", invitation}, {"code", code}, {"expiresInDays", 7}});
        }
        if (m == "DELETE" && path.startsWith("/studio/invitations/")) {
            const QString invitation = QUrl::fromPercentEncoding(path.mid(20).toUtf8());
            // The ownership tests come first so that studios[account] never creates a studio for
            // someone who has none. erase() returns 0 for an unknown ID, which gives the same 404.
            if (!owner || *owner != account || !studios[account].invitations.erase(invitation))
                return detail(404, "Invitation not found.");
            return json(200, QJsonObject{});
        }
        if (m == "POST" && path == "/studio/join") {
            const QString code = body.value("code").toString();
            for (auto& [studioOwner, s] : studios) {
                for (auto it = s.invitations.begin(); it != s.invitations.end(); ++it) {
                    if (it->second.second == code) {
                        // Checked only once the code has matched: a member with an unknown code
                        // gets 404, with a valid one 409, and the invitation then stays open.
                        if (owner)
                            return detail(409, "You already belong to a studio.");
                        s.members.push_back(account);
                        // A code works once. The erase invalidates the iterator, so the function
                        // has to return here rather than go on looping.
                        s.invitations.erase(it);
                        return json(200, QJsonObject{});
                    }
                }
            }
            return detail(404, "This invitation code is not valid.");
        }
        if (m == "DELETE" && path.startsWith("/studio/teachers/")) {
            const QUuid member(QUrl::fromPercentEncoding(path.mid(17).toUtf8()));
            // Owners cannot remove themselves, which keeps the owner in the member list that
            // ownerOf() searches.
            if (!owner || *owner != account || member == account)
                return detail(403, "Only the studio owner can remove teachers.");
            auto& members = studios[account].members;
            const auto it = std::find(members.begin(), members.end(), member);
            if (it == members.end())
                return detail(404, "Teacher not found.");
            members.erase(it);
            return json(200, QJsonObject{});
        }
        if (m == "POST" && path == "/studio/leave") {
            if (!owner || *owner == account)
                return detail(409, "You are not a member of another teacher's studio.");
            auto& members = studios[*owner].members;
            // The search cannot fail, because ownerOf() found this account in the same list.
            members.erase(std::find(members.begin(), members.end(), account));
            return json(200, QJsonObject{});
        }
        return detail(404, "Not found.");
    }

    // Call it only for an account known to own a studio, since the look-up would otherwise create
    // an empty one.
    QJsonObject summary(const QUuid& owner) {
        const Studio& s = studios[owner];
        QJsonArray members;
        // Invitation codes are left out of the summary; they appear only in the reply that created
        // them. Other members are named by the start of their ID, as in "Teacher 1a2b".
        for (const QUuid& m : s.members)
            members.append(QJsonObject{{"id", id(m)}, {"label", m == owner ? "You (owner)" : "Teacher " + id(m).left(4)}});
        QJsonArray invitations;
        for (const auto& [invitation, entry] : s.invitations)
            invitations.append(QJsonObject{{"id", invitation}, {"label", entry.first}, {"expiresAt", 1'800'000'000.0}});
        return {{"ownerID", id(owner)}, {"members", members}, {"invitations", invitations}};
    }
};

} // namespace testsupport
