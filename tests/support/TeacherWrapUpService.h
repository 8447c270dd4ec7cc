/*
 * Answers the app's requests from plain in-memory fields that a test sets beforehand and reads
 * afterwards. The constructor routes requests from the HTTPS server to answer(), which checks the
 * token and the content type, then picks a branch by method and path. Job requests change an entry
 * in the job map, advance() takes a processing job to its end, makeResult() builds what a finished
 * job carries, and jobState() turns the entry into the reply. No timer runs: a job progresses only
 * because a request arrives, so a test decides its pace by how often it asks.
 */
#pragma once

// The teacher computer's wrap-up service as the app relies on it, on loopback HTTPS: the bearer
// token, "/health" and "/materials", the students, preferences and lesson history, and one job
// per lesson (create, transcript, poll, retry, receipt, regenerate). What it does beyond that is
// ours: a small scripted engine whose knobs let a test make a job slow, failed, mismatched or
// unreceipted.

#include "support/LoopbackHttps.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>

#include <optional>

namespace testsupport {

// The server's handler captures this object's address, so the object must stay where it was built
// for as long as the server answers.
class TeacherWrapUpService {
public:
    // The state runs from "created" to "processing", then "complete" or "failed"; a matching
    // receipt makes it "acknowledged" or whatever ackState says. The optional fields stay out of
    // the JSON reply while unset.
    struct Job {
        QJsonObject metadata;
        QString transcript;
        QString state = QStringLiteral("created");
        std::optional<QString> error;
        std::optional<QJsonObject> result;
        std::optional<QString> operationID; // of a regeneration
        // Counts the times advance() found the job processing. An upload and a regeneration start
        // it again from zero; a retry carries on from the old count.
        int polls = 0;
        int regenerations = 0;
        // Held apart from operationID until the new result is ready, so a "processing" reply names
        // no operation.
        QString pending; // the operation id of the regeneration asked for
    };

    // ---- what the service holds ----
    QString token = QString(40, QLatin1Char('t'));
    static QStringList allCapabilities() {
        return {QStringLiteral("spoken-materials-v1"), QStringLiteral("familiar-guitar-voicings-v1"),
                QStringLiteral("assignment-catalogue-v3"), QStringLiteral("device-transcript-v1"),
                QStringLiteral("notes-v2")};
    }
    QStringList capabilities = allCapabilities();
    // Unset until the first POST to /materials, and /health leaves the key out until then.
    std::optional<QString> catalogueIdentity;
    int catalogueUploads = 0;
    // Goes up by one with each accepted upload of a student; a refused one leaves it alone.
    qint64 rosterRevision = 1;
    QJsonArray students;
    QJsonArray schedule;
    std::optional<QString> calendarWarning;
    QJsonObject preferences;
    QJsonArray history; // full entries, in list order
    int historyPageSize = 50;
    double snapshotAt = 800'000'000.5;
    QList<QJsonObject> archivePushes;
    QMap<QString, Job> jobs; // by lower-case lesson id

    // ---- the engine's script ----
    int pollsBeforeComplete = 0;   // "processing" answers before a job completes
    bool transcriptAnswersFailed = false; // the upload answers "failed"
    bool retryFailsAgain = false;
    bool failWhileProcessing = false;     // the job ends "failed" where it would complete
    std::optional<QString> failureText;   // the job's "error" when it fails
    bool resultTranscriptDiffers = false; // the result names another transcript
    bool confirmWrongDigest = false;      // the upload confirms another text
    std::optional<QString> ackState;      // the receipt answers this state instead
    QStringList materialWarnings;
    // The materials and diagram attachments every result carries (JSON forms), none by default.
    QJsonArray resultMaterials;
    QJsonArray resultDiagrams;
    bool echoOtherOperation = false;      // a regeneration echoes another operation id
    // Compared with a count that starts at 0, so -1 matches no upload.
    int upsertFailsAt = -1;               // the n-th upload (from 0) answers 500
    int upserts = 0;

    explicit TeacherWrapUpService(const SelfSigned& identity) : server(identity) {
        server.handler = [this](const LoopbackHttps::Request& r) { return answer(r); };
    }

    bool listen() { return server.listen(); }
    // The engine's script back to its defaults, with no jobs and all faults cleared.
    void resetScript() {
        pollsBeforeComplete = 0;
        transcriptAnswersFailed = retryFailsAgain = failWhileProcessing = false;
        resultTranscriptDiffers = confirmWrongDigest = echoOtherOperation = false;
        failureText.reset();
        ackState.reset();
        materialWarnings.clear();
        upsertFailsAt = -1;
        jobs.clear();
        server.faults.clear();
        server.faultsLeft.clear();
        capabilities = allCapabilities();
    }
    QString endpoint() const { return QStringLiteral("https://127.0.0.1:%1").arg(server.port()); }
    // The lower-case hex SHA-256 of the whole DER certificate, not of its key alone: a new
    // certificate gives a new pin even for the same key.
    static QString pin(const SelfSigned& identity) {
        return QString::fromLatin1(
            QCryptographicHash::hash(identity.certificate.toDer(), QCryptographicHash::Sha256).toHex());
    }
    static QString sha256(const QString& text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    // Requests of one method and path, in order.
    QList<LoopbackHttps::Request> sent(const QByteArray& method, const QString& path) const {
        // The path is compared as it was sent, query included: "/lessons" does not find a request
        // for "/lessons?cursor=50".
        QList<LoopbackHttps::Request> out;
        for (const auto& r : server.lastRequests)
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }

    // Declared after the state its handler reads, so it is destroyed before that state.
    LoopbackHttps server;

private:
    // A value that is neither array nor object becomes an empty object, and the status is 200 in
    // every case.
    static LoopbackHttps::Response json(const QJsonValue& v) {
        const QByteArray body = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        return LoopbackHttps::Response::of(200, body);
    }

    QJsonObject roster() const {
        QJsonObject r{{"revision", double(rosterRevision)}, {"students", students}, {"schedule", schedule}};
        if (calendarWarning)
            r["calendarWarning"] = *calendarWarning;
        return r;
    }

    QJsonObject jobState(const QString& id, const Job& job) const {
        QJsonObject s{{"id", id}, {"state", job.state}};
        if (job.result)
            s["result"] = *job.result;
        if (job.error)
            s["error"] = *job.error;
        if (job.operationID)
            s["regenerationOperationID"] = *job.operationID;
        // With confirmWrongDigest the hash is taken over the text plus a full stop, so "abc" is
        // confirmed with the digest of "abc.".
        if (!job.transcript.isNull())
            s["transcriptSHA256"] = sha256(confirmWrongDigest ? job.transcript + QStringLiteral(".") : job.transcript);
        return s;
    }

    QJsonObject makeResult(const QString& id, const Job& job) const {
        // The version number makes each regenerated wrap-up differ from the last, and with it the
        // digest below, so a receipt for an earlier result no longer matches.
        const QString wrapUp = job.regenerations ? QStringLiteral("Written again: steady barre chords, version %1.")
                                                       .arg(job.regenerations)
                                                 : QStringLiteral("Great work on barre chords today.");
        QJsonObject r{{"id", id},
                      {"transcript", resultTranscriptDiffers ? job.transcript + QStringLiteral(" (edited)")
                                                             : job.transcript},
                      {"privateNotes", QStringLiteral("Left hand tension.")},
                      {"wrapUp", wrapUp},
                      {"practiceSteps", QJsonArray{QStringLiteral("Scale at 80 BPM")}},
                      {"materials", resultMaterials},
                      {"emailTo", job.metadata.value("studentEmail").toString()},
                      {"emailSubject", QStringLiteral("Your lesson wrap-up")},
                      {"emailBody", QStringLiteral("Hi,\n\n") + wrapUp},
                      {"digest", sha256(id + wrapUp + job.transcript)}};
        if (!materialWarnings.isEmpty())
            r["materialWarnings"] = QJsonArray::fromStringList(materialWarnings);
        // Unlike "materials", which is sent even when empty, this key appears only when there is
        // something in it.
        if (!resultDiagrams.isEmpty())
            r["diagrams"] = resultDiagrams;
        return r;
    }

    // A job moves on when it is read: "processing" for the scripted number of polls.
    void advance(const QString& id, Job& job) {
        if (job.state != QLatin1String("processing"))
            return;
        // The upload's own answer counts as a read. With pollsBeforeComplete at 2, the upload and
        // the first GET answer "processing" and the second GET completes; at 0 the upload itself
        // answers "complete". A regeneration does not call advance(), so even at 0 it answers
        // "processing" first.
        if (job.polls++ < pollsBeforeComplete)
            return;
        if (failWhileProcessing) {
            job.state = QStringLiteral("failed");
            job.error = failureText;
            return;
        }
        job.state = QStringLiteral("complete");
        job.result = makeResult(id, job);
        // A first result has no operation to echo, so the id is set only after a regeneration.
        if (job.regenerations)
            job.operationID = echoOtherOperation ? QStringLiteral("00000000-0000-0000-0000-000000000000")
                                                 : job.pending;
    }

    LoopbackHttps::Response answer(const LoopbackHttps::Request& r) {
        if (r.headers.value("authorization") != "Bearer " + token.toUtf8())
            return LoopbackHttps::Response::of(401, "{}");
        // This holds for GET requests too, and the match is exact: a value with a charset added
        // gets 415.
        if (r.headers.value("content-type") != "application/json")
            return LoopbackHttps::Response::of(415, "{}");
        const QUrl url(r.path);
        const QString path = url.path();
        const QUrlQuery query(url);
        // A body that is not a JSON object gives an empty one here, which is why /materials parses
        // its array again.
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();

        if (r.method == "GET" && path == QLatin1String("/health")) {
            QJsonObject h{{"capabilities", QJsonArray::fromStringList(capabilities)}};
            if (catalogueIdentity)
                h["catalogueIdentity"] = *catalogueIdentity;
            return json(h);
        }
        if (r.method == "POST" && path == QLatin1String("/materials")) {
            QStringList ids;
            for (const QJsonValue& m : QJsonDocument::fromJson(r.body).array())
                ids.append(m.toObject().value("id").toString().toLower());
            // Sorting makes the identity independent of the upload's order: ids "B" and "a" hash
            // as "a", newline, "b" either way.
            std::sort(ids.begin(), ids.end());
            catalogueIdentity = sha256(ids.join(QLatin1Char('\n')));
            ++catalogueUploads;
            return json(QJsonObject{});
        }
        if (r.method == "GET" && path == QLatin1String("/students"))
            return json(roster());
        if (r.method == "POST" && path == QLatin1String("/students/upsert")) {
            // The count rises for a refused upload as well, so with upsertFailsAt at 1 the second
            // upload fails and a repeat of it succeeds. The refusal comes before the roster is
            // touched.
            if (upserts++ == upsertFailsAt)
                return LoopbackHttps::Response::of(500, "{}");
            for (qsizetype i = 0; i < students.size(); ++i) {
                if (students[i].toObject().value("id").toString().compare(body.value("id").toString(),
                                                                          Qt::CaseInsensitive) == 0) {
                    // The old entry goes and the new one is appended, so an updated student moves
                    // to the end of the list.
                    students.removeAt(i);
                    break;
                }
            }
            students.append(body);
            ++rosterRevision;
            return json(roster());
        }
        if (r.method == "GET" && path == QLatin1String("/preferences"))
            return json(preferences);
        if (r.method == "GET" && path == QLatin1String("/lessons")) {
            // Without a cursor this is 0, the first page.
            const int cursor = query.queryItemValue("cursor").toInt();
            QJsonArray items;
            for (int i = cursor; i < history.size() && i < cursor + historyPageSize; ++i)
                items.append(history[i]);
            QJsonObject page{{"items", items}, {"snapshotAt", snapshotAt}};
            // With 120 entries and pages of 50, cursors 0 and 50 lead on to 50 and 100; the page
            // at 100 holds the last 20 and has no nextCursor, which ends the listing.
            if (cursor + historyPageSize < history.size())
                page["nextCursor"] = cursor + historyPageSize;
            return json(page);
        }
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() >= 2 && parts[0] == QLatin1String("lessons")) {
            for (const QJsonValue& e : history) {
                // Only the stored id is lowered, so the path must carry the id in lower case to
                // match.
                if (e.toObject().value("id").toString().toLower() != parts[1])
                    continue;
                if (parts.size() == 2 && r.method == "GET")
                    return json(e);
                if (parts.size() == 3 && parts[2] == QLatin1String("view") && r.method == "POST") {
                    archivePushes.append(body);
                    return json(QJsonObject{});
                }
            }
            return LoopbackHttps::Response::of(404, "{}");
        }
        if (parts.size() >= 2 && parts[0] == QLatin1String("jobs")) {
            const QString id = parts[1];
            if (parts.size() == 2 && r.method == "POST") {
                // Creates the job when the id is new. Posting again replaces the metadata only;
                // state, transcript and result stay.
                Job& job = jobs[id];
                job.metadata = body;
                return json(jobState(id, job));
            }
            // Checked before the lookup below, because operator[] would insert an empty job for an
            // unknown id.
            if (!jobs.contains(id))
                return LoopbackHttps::Response::of(404, "{}");
            Job& job = jobs[id];
            // Empty when the path ends at the id, which is how a poll is told from the named
            // steps.
            const QString step = parts.value(2);
            if (step == QLatin1String("transcript") && r.method == "PUT") {
                job.transcript = body.value("text").toString();
                job.polls = 0;
                // The old result belongs to the previous transcript, so it must not show while the
                // new one is processed.
                job.result.reset();
                if (transcriptAnswersFailed) {
                    job.state = QStringLiteral("failed");
                    job.error = failureText;
                } else {
                    job.state = QStringLiteral("processing");
                    advance(id, job);
                }
                return json(jobState(id, job));
            }
            if (step.isEmpty() && r.method == "GET") {
                advance(id, job);
                return json(jobState(id, job));
            }
            if (step == QLatin1String("retry") && r.method == "POST") {
                if (retryFailsAgain) {
                    job.state = QStringLiteral("failed");
                    job.error = failureText;
                } else {
                    // The job only returns to "processing"; the next GET decides how it ends, and
                    // with failWhileProcessing still set it can fail again.
                    job.state = QStringLiteral("processing");
                    job.error.reset();
                }
                return json(jobState(id, job));
            }
            if (step == QLatin1String("ack") && r.method == "POST") {
                // A receipt with another digest, or one sent before there is a result, changes
                // nothing and still gets 200 with the current state.
                if (job.result && body.value("digest").toString() == job.result->value("digest").toString())
                    job.state = ackState.value_or(QStringLiteral("acknowledged"));
                return json(jobState(id, job));
            }
            if (step == QLatin1String("regenerate") && r.method == "POST") {
                ++job.regenerations;
                job.polls = 0;
                job.result.reset();
                // Clears the id of an earlier regeneration, which would otherwise be reported
                // while this one runs.
                job.operationID.reset();
                job.pending = body.value("operationID").toString();
                job.state = QStringLiteral("processing");
                return json(jobState(id, job));
            }
        }
        // Also reached by a known job with an unknown step or the wrong method.
        return LoopbackHttps::Response::of(404, "{}");
    }
};

} // namespace testsupport
