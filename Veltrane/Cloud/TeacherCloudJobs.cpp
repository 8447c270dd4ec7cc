// A lesson's wrap-up from the cloud: find or create the lesson's one job, poll it, check the
// packet against the lesson and build the result. Nothing is stored here.

#include "Veltrane/Cloud/TeacherCloud.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include <set>

namespace cj = common::json;

namespace {
// Used for two refusals in prepare: a job that ended in some other state or without a packet, and
// a packet that does not belong to this lesson and transcript.
const QString kNotComplete =
    QStringLiteral("Cloud wrap-up is not complete. Saved transcript retained; check its status before retrying.");
const QString kMaterialsMismatch = QStringLiteral("Cloud materials did not match the lesson. Saved transcript retained");

// The job path, the submission and the result id all use this one spelling, so a job created for a
// lesson is looked up under the same id.
QString lowerID(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

// Trimming first means that blank space around the transcript does not change the hash, while an
// edit inside it does. The result is 64 lower-case hex characters and is compared
// case-sensitively.
QString transcriptDigest(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Empty pieces are dropped, so "  Ana Maria" gives "Ana". A name of nothing but spaces has no
// first piece and gives an empty string.
QString firstName(const QString& name) {
    const QStringList pieces = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}
} // namespace

// The lesson is taken by value because the coroutine suspends at each request and pause, and a
// reference to the caller's lesson might not last that long. Calling again for the same lesson
// picks up its existing job, since the lookup comes before any creation.
QCoro::Task<TeacherResult> TeacherCloud::prepare(TeacherLesson lesson) {
    // A consent setting that was never stored also differs from consentValue and is refused. The
    // transcript test has to come before the dereference below.
    if (TeacherEnvironment::current().settings->text(consentKey) != consentValue || !lesson.deviceTranscript)
        throw TeacherError::invalid(QStringLiteral("Review cloud processing and save the transcript first"));
    const TeacherDeviceTranscript transcript = *lesson.deviceTranscript;
    transcript.validateForProcessing();

    // Materials the catalogue knows are sent by id alone; the others travel whole, as the service
    // is given nothing else to tell them by.
    std::set<QUuid> catalogue;
    for (const TeacherMaterial& m : TeacherMaterialCatalog::all())
        catalogue.insert(m.id);
    cj::Value materialIDs = cj::Value::array();
    cj::Value customMaterials = cj::Value::array();
    for (const TeacherMaterial& m : lesson.materials) {
        if (catalogue.count(m.id))
            materialIDs.push_back(lowerID(m.id).toStdString());
        else
            customMaterials.push_back(m.toJson());
    }
    cj::Value submission = {{"version", 2},
                            {"lessonID", lowerID(lesson.id).toStdString()},
                            {"transcript", transcript.text.toStdString()},
                            {"durationSeconds", transcript.duration},
                            {"instrument", lesson.student.instrument.toStdString()},
                            {"materialIDs", materialIDs},
                            {"customMaterials", customMaterials},
                            {"consentVersion", consentValue.toStdString()}};
    // Only notes raise the submission to version 3. Without them it stays at version 2 and has no
    // recognitionNotes key; longer notes are cut to their first 12.
    if (transcript.recognitionNotes && !transcript.recognitionNotes->isEmpty()) {
        submission["version"] = 3;
        submission["recognitionNotes"] = cj::encode(transcript.recognitionNotes->mid(0, 12));
    }
    const QByteArray body = cj::writeBytes(submission);

    const QString jobPath = QStringLiteral("/jobs/") + lowerID(lesson.id);
    // The captures live in the closure, not in the frame of the coroutine it starts. The closure
    // is a local of prepare and so outlasts each lookup awaited here.
    auto lookUp = [this, jobPath]() -> QCoro::Task<TeacherCloudJob> {
        co_return TeacherCloudJob::fromJson(co_await request(jobPath, QStringLiteral("GET"), std::nullopt, true, {}));
    };
    std::optional<TeacherCloudJob> found;
    // A handler cannot contain co_await, so this flag, and lookAgain below, carry the decision out
    // of the catch block to where the next request can be awaited.
    bool create = false;
    try {
        found = co_await lookUp();
    } catch (const TeacherCloudHTTPError& e) {
        // Only 404 means that the lesson has no job yet. Any other failure leaves that open, so it
        // goes to the caller and nothing is created.
        if (e.status() != 404)
            throw;
        create = true;
    }
    if (create) {
        bool lookAgain = false;
        try {
            found = TeacherCloudJob::fromJson(
                co_await request(QStringLiteral("/jobs"), QStringLiteral("POST"), body, true, {}));
        } catch (const TeacherCloudHTTPError& e) {
            // A status up to 499 is a definite refusal and is passed on; from 500 the job may
            // exist all the same. So 409 ends here, while 503 leads to another lookup.
            if (e.status() <= 499)
                throw;
            lookAgain = true;
        } catch (const std::exception&) {
            // The creation may have reached the service; its job is found again rather than doubled.
            lookAgain = true;
        }
        // This lookup is not guarded: if it fails, even with 404, prepare ends with that error and
        // does not post a second time.
        if (lookAgain)
            found = co_await lookUp();
    }
    TeacherCloudJob job = std::move(*found);

    auto pending = [](const TeacherCloudJob& j) {
        return j.state == QLatin1String("queued") || j.state == QLatin1String("dispatched");
    };
    // The pause comes before each lookup, so a jobPolls of 3 would mean at most three pauses and
    // three lookups after the first answer. A failed lookup ends the polling with its error.
    for (int polls = 0; pending(job) && polls < jobPolls; ++polls) {
        co_await common::Clock::shared().sleep(jobPollPause);
        job = co_await lookUp();
    }
    if (pending(job))
        throw TeacherError::invalid(QStringLiteral(
            "The cloud wrap-up is still pending. Your complete transcript is saved; Finish / retry checks the same "
            "lesson without transcribing again."));
    if (job.state == QLatin1String("uncertain"))
        throw TeacherError::invalid(QStringLiteral(
            "The cloud service could not confirm completion. Your complete transcript and recording are saved. "
            "Contact support before creating another copy of this lesson."));
    // Unknown states end here too, as does "complete" without a packet, which makes the
    // dereference below valid.
    if (job.state != QLatin1String("complete") || !job.packet)
        throw TeacherError::processingFailed(kNotComplete);
    const TeacherCloudPacket& packet = *job.packet;
    // This ties the packet to the lesson and to the exact text held now. If the transcript was
    // edited after the job was made, the hashes differ and the packet is refused.
    if (packet.version != 1 || packet.lessonID != lesson.id ||
        packet.transcriptSHA256 != transcriptDigest(transcript.text) || packet.digest.size() != 64)
        throw TeacherError::processingFailed(kNotComplete);

    // 24 materials pass, 25 are refused.
    if (packet.materials.size() > 24)
        throw TeacherError::invalid(kMaterialsMismatch);
    // A material may come from the lesson's own list or from anywhere in the catalogue, even if it
    // was not selected for the lesson.
    std::vector<TeacherMaterial> allowed = lesson.materials;
    const std::vector<TeacherMaterial>& all = TeacherMaterialCatalog::all();
    allowed.insert(allowed.end(), all.begin(), all.end());
    for (const TeacherMaterial& m : packet.materials) {
        const bool matches = std::any_of(allowed.begin(), allowed.end(),
                                         [&](const TeacherMaterial& a) { return a.matchesCatalogue(m); });
        // A material that matches nothing allowed still passes if verifiedSpoken accepts it
        // against the transcript. One that fails both tests refuses the whole packet, not just
        // itself.
        if (!matches && !m.verifiedSpoken(transcript.text))
            throw TeacherError::invalid(kMaterialsMismatch);
    }

    std::vector<TeacherDiagramAttachment> diagrams;
    for (const TeacherMaterial& m : packet.materials) {
        if (!m.diagram)
            continue;
        // A failed rendering and an empty PNG both arrive as empty bytes, so one test covers them.
        // Either one fails the wrap-up rather than leaving a diagram out.
        const std::optional<QImage> image = TeacherPreviewRenderer::render(*m.diagram);
        const QByteArray png = image ? TeacherPreviewRenderer::keptPng(*image) : QByteArray();
        if (png.isEmpty())
            throw TeacherError::invalid(QStringLiteral("Lesson diagram could not be prepared"));
        // The attachment's own id is new on each run, while the file name follows from the
        // material's id and stays the same.
        diagrams.push_back({QUuid::createUuid(), m.id, m.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"),
                            QString::fromLatin1(png.toBase64())});
    }

    QString email = QStringLiteral("Hi ") + firstName(lesson.student.name) + QStringLiteral(",\n\n") + packet.wrapUp;
    // Practice steps and materials get a heading only when there are entries, so the mail has no
    // empty sections.
    if (!packet.practiceSteps.isEmpty()) {
        QStringList lines;
        for (const QString& step : packet.practiceSteps)
            lines << QStringLiteral("\u2022 ") + step;
        email += QStringLiteral("\n\nPractice this week:\n") + lines.join(QLatin1Char('\n'));
    }
    if (!packet.materials.empty()) {
        QStringList entries;
        for (const TeacherMaterial& m : packet.materials)
            entries << m.title + QLatin1Char('\n') + m.url;
        email += QStringLiteral("\n\nVeltrane materials:\n") + entries.join(QStringLiteral("\n\n"));
    }
    email += QStringLiteral("\n\nSee you next lesson!");
    if (lesson.teacherName && !lesson.teacherName->isEmpty())
        email += QLatin1Char('\n') + *lesson.teacherName;

    TeacherResult result;
    result.id = lowerID(lesson.id);
    result.transcript = transcript.text;
    result.privateNotes = packet.privateNotes;
    result.wrapUp = packet.wrapUp;
    result.practiceSteps = packet.practiceSteps;
    result.materials = packet.materials;
    // The address comes from the lesson held here; the packet has no field for one.
    result.emailTo = lesson.student.email;
    result.emailSubject = QStringLiteral("Your lesson wrap-up");
    result.emailBody = email;
    result.digest = packet.digest;
    result.diagrams = std::move(diagrams);
    result.materialWarnings = packet.materialWarnings;
    co_return result;
}
