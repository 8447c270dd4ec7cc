/*
 * Takes a lesson from its recording to a saved wrap-up, either through the paired computer or
 * through an installed cloud function, and later regenerates that wrap-up on request. The public
 * entry points start coroutines on the GUI thread and mark the lesson in m_tasks, so processing
 * and regeneration of one lesson exclude each other. The store may disappear during an await, so a
 * run holds a weak flag and tests it before touching the store again. New results are committed to
 * disk on a copy of the ledger, which then replaces the one in memory. The recording is removed
 * only after that commit, and on the computer's road only after its receipt.
 */
#include "Veltrane/Teacher/TeacherPairedWork.h"

#include "Veltrane/Teacher/TeacherPairedWorkShared.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"
#include "Common/Base64.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <QGuiApplication>

#include <algorithm>

namespace cj = common::json;

using namespace teacherpaired;

namespace {

// These two lead-ins tell the teacher which input survived a failure: the transcript once it is
// complete, otherwise the recording.
const QString kSavedTranscriptRetained = QStringLiteral("Saved transcript retained for retry.");
const QString kRecordingRetained = QStringLiteral("Recording retained for transcription retry.");
const QString kRegenerationPrefix = QStringLiteral("Previous notes retained. Regeneration could not finish. ");

// Whether the recording stays for the teacher to listen to.
bool pairedNeedsReview(const TeacherLesson& lesson, const TeacherResult& result) {
    // One reason is enough to keep the audio: the lesson's own flag, a non-empty gap list, or a
    // review request from the transcript or the result. An absent flag counts as false, and an
    // empty gap list counts as no gaps.
    return lesson.recordingNeedsReview.value_or(false) || (lesson.recordingGaps && !lesson.recordingGaps->empty())
        || (lesson.deviceTranscript && lesson.deviceTranscript->requiresAudioReview()) || result.requiresAudioReview();
}

TeacherJobState pairedJob(const QByteArray& body) { return TeacherJobState::fromJson(cj::parse(body)); }

// The diagrams as the library keeps them, each at its smallest (TeacherPreviewRenderer::keptPng). A
// diagram that fails its check is left for the commit to refuse.
std::vector<TeacherDiagramAttachment> pairedKept(std::vector<TeacherDiagramAttachment> diagrams) {
    // The vector is taken by value, so the worker thread changes its own diagrams and not those of
    // the caller.
    for (TeacherDiagramAttachment& diagram : diagrams) {
        try {
            const QByteArray png = diagram.png();
            const QByteArray kept = TeacherPreviewRenderer::keptPng(png);
            // The data is replaced only when the new PNG is strictly smaller: 900 bytes replace
            // 1000, but 1000 or 1100 leave the diagram as it was.
            if (kept.size() < png.size())
                diagram.data = QString::fromLatin1(common::base64::encode(kept));
        } catch (const std::exception&) {
        }
    }
    return diagrams;
}

// The wrap-up with its diagrams kept so, worked out off the GUI thread. The future is made in a
// statement of its own: a temporary with captures inside a co_await is not one GCC destroys once.
QCoro::Task<TeacherResult> pairedKeptDiagrams(TeacherResult result) {
    // Without diagrams there is no await, so the result comes back without a trip through the
    // thread pool.
    if (!result.diagrams || result.diagrams->empty())
        co_return result;
    QFuture<std::vector<TeacherDiagramAttachment>> kept = QtConcurrent::run(pairedKept, *result.diagrams);
    // The parameter lives in the coroutine frame, so it is still there to receive the diagrams
    // after the suspension.
    result.diagrams = co_await kept;
    co_return result;
}

QByteArray pairedDigestBody(const QString& digest) { return cj::writeBytes(cj::Value{{"digest", cj::encode(digest)}}); }

// Turns a stored exception into a sentence for the teacher. Standard exceptions go through the
// store's wording, and anything else through the common fallback.
QString pairedDescribe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return TeacherStore::describe(e);
    } catch (...) {
        return common::errorSentence(error);
    }
}

// Tests a stored exception for type E without letting it escape. The match is copied into the
// caller's holder and the returned pointer points there, so it is valid only as long as the holder
// is. Another type gives null and leaves the holder as it was.
template <class E>
const E* pairedAs(std::exception_ptr error, std::optional<E>& holder) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        holder.emplace(e);
        return &*holder;
    } catch (...) {
        return nullptr;
    }
}

// Stands in when no cloud function is installed. The co_return after the throw is never reached,
// but it makes this a coroutine, so the error surfaces where the task is awaited and not at the
// call.
QCoro::Task<TeacherResult> pairedCloudUnavailable(TeacherLesson) {
    throw TeacherError::invalid(
        QStringLiteral("Cloud wrap-ups are not available in this version. Saved transcript retained."));
    co_return TeacherResult{};
}

// The function-local static is built on first use, so installing works whatever the initialization
// order of other static objects.
TeacherPairedWork::CloudPrepare& installedCloudPrepare() {
    static TeacherPairedWork::CloudPrepare prepare;
    return prepare;
}

// Looks the installed wrap-up up at each call, so a store made before the app installed it
// still reaches the cloud.
QCoro::Task<TeacherResult> pairedInstalledCloud(TeacherLesson lesson) {
    if (const TeacherPairedWork::CloudPrepare& prepare = installedCloudPrepare())
        return prepare(std::move(lesson));
    return pairedCloudUnavailable(std::move(lesson));
}

} // namespace

// ---- the transcriber ----

TeacherLessonTranscription::TeacherLessonTranscription(QObject* parent) : TeacherTranscription(parent) {}
TeacherLessonTranscription::~TeacherLessonTranscription() = default;

// Makes the transcriber on first use and forwards its state changes as this object's changed
// signal. The connection is made once, together with the object.
LessonTranscriber& TeacherLessonTranscription::transcriber() {
    if (!m_transcriber) {
        m_transcriber = std::make_unique<LessonTranscriber>();
        connect(m_transcriber.get(), &LessonTranscriber::stateChanged, this, &TeacherTranscription::changed);
    }
    return *m_transcriber;
}

// A query does not create the transcriber. Until the first transcription there is none, and the
// answer is empty.
std::optional<QUuid> TeacherLessonTranscription::recordingID() const {
    return m_transcriber ? m_transcriber->recordingID() : std::nullopt;
}

std::optional<QString> TeacherLessonTranscription::message() const {
    return m_transcriber ? m_transcriber->message() : std::nullopt;
}

QCoro::Task<ZaveTranscript> TeacherLessonTranscription::transcribe(QString path, QUuid recordingID,
                                                                   QStringList contextHints) {
    ZaveTranscript transcript = co_await transcriber().transcribe(path, recordingID, contextHints);
    co_return transcript;
}

// ---- the work ----

void TeacherPairedWork::installCloudPrepare(CloudPrepare prepare) { installedCloudPrepare() = std::move(prepare); }

TeacherPairedWork::TeacherPairedWork() : TeacherPairedWork(Options{}) {}

TeacherPairedWork::TeacherPairedWork(Options options) : m_options(std::move(options)) {
    // Callers use both functions without testing them, so the constructor fills in whichever was
    // left empty. A process without a QGuiApplication counts as active.
    if (!m_options.isActive)
        m_options.isActive = [] {
            return !qGuiApp || QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    if (!m_options.cloudPrepare)
        m_options.cloudPrepare = pairedInstalledCloud;
}

// The default transcriber is made on first use and then kept in the options, so later calls return
// the same object.
TeacherTranscription& TeacherPairedWork::transcription() {
    if (!m_options.transcription)
        m_options.transcription = std::make_shared<TeacherLessonTranscription>();
    return *m_options.transcription;
}

// The returned task is dropped on purpose: a QCoro task starts at the call and runs on without an
// owner.
void TeacherPairedWork::syncStudents(TeacherStore& store, bool force) { studentSync(store, force); }

void TeacherPairedWork::syncHistory(TeacherStore& store, bool force) { historySync(store, force); }

// ---- a lesson's road ----

void TeacherPairedWork::processLesson(TeacherStore& store, const QUuid& lessonID) {
    // Refuses a lesson that already has a running task of either kind, and one that is still being
    // recorded.
    if (isBusy(lessonID) || store.m_recordingID == lessonID)
        return;
    // The mark must come before the call. The coroutine starts at once and can finish without
    // suspending; marking afterwards would then leave the lesson busy for good.
    m_tasks.insert(lessonID);
    runLesson(store, lessonID);
}

// Runs one lesson from start to finish and settles its outcome. Errors from the transcript step
// and from both branches are caught here, so none leaves the task, which nobody awaits.
QCoro::Task<> TeacherPairedWork::runLesson(TeacherStore& store, QUuid lessonID) {
    // Keeps this object alive across the awaits. It needs the work to be owned by a shared_ptr,
    // since shared_from_this throws otherwise.
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    // A copy, not a pointer: the ledger can be replaced while this coroutine is suspended, which
    // would leave a pointer into it dangling.
    const std::optional<TeacherLesson> start = pairedCopy(store.m_ledger, lessonID);
    if (!start) {
        store.takeAsked(lessonID);
        m_tasks.erase(lessonID);
        co_return;
    }
    std::exception_ptr error;
    try {
        // A lesson that already has its result needs no transcript; the branch below then only
        // finishes the receipt or clean-up.
        if (!start->result)
            co_await prepareDeviceTranscript(store, lessonID);
        if (pairedGone(alive))
            co_return;
        // The mode the lesson began with decides, whatever the setting says now.
        if (start->processingMode == QLatin1String("cloud"))
            co_await cloudBranch(store, lessonID);
        else
            co_await computerBranch(store, lessonID);
    } catch (...) {
        error = std::current_exception();
    }
    // This test comes before the error is looked at. The branches throw a cancellation when the
    // store has gone, and it must end here without a write to the store.
    if (pairedGone(alive))
        co_return;
    if (!error) {
        store.takeAsked(lessonID);
        m_tasks.erase(lessonID);
        co_return;
    }
    std::optional<LessonTranscriptionError> transcription;
    // The paused case is worked out before the failure is recorded, because it also decides on the
    // restart below.
    const bool paused = pairedAs(error, transcription) && transcription->kind() == LessonTranscriptionError::Kind::paused;
    finishFailedLesson(store, lessonID, error);
    // The mark has to go before the restart, or processLesson would find the lesson busy and
    // return. A paused lesson in an inactive app stays queued.
    m_tasks.erase(lessonID);
    if (paused && m_options.isActive())
        processLesson(store, lessonID);
}

// Records a failure in the lesson and chooses its next state. The stored exception is tested for
// three kinds: a paused transcription, a wrap-up that did not finish, and a network timeout.
void TeacherPairedWork::finishFailedLesson(TeacherStore& store, const QUuid& lessonID, std::exception_ptr error) {
    std::optional<LessonTranscriptionError> transcription;
    std::optional<TeacherError> teacher;
    std::optional<TeacherNetworkError> network;
    const bool paused = pairedAs(error, transcription) && transcription->kind() == LessonTranscriptionError::Kind::paused;
    const bool notFinished = pairedAs(error, teacher) && teacher->kind() == TeacherError::Kind::processingFailed;
    const bool timedOut = pairedAs(error, network) && network->code() == TeacherNetworkError::Code::timedOut;
    const QString description = pairedDescribe(error);
    try {
        // A saved result outranks the failure: its state is left alone and only the message
        // changes, since what remains is the receipt or clean-up.
        store.change(lessonID, [&](TeacherLesson& l) {
            if (l.result) {
                l.message = QStringLiteral(
                    "Written results saved. Receipt confirmation will retry when the computer reconnects.");
                return;
            }
            // Paused is tested first, so it queues the lesson even with a complete transcript.
            // With a complete transcript, a timeout gives queued and a processingFailed error
            // gives failed. Without one, the same timeout gives transcriptionFailed.
            const bool complete = pairedCompleteTranscript(l);
            if (paused)
                l.state = teacherstate::queued;
            else if (complete)
                l.state = notFinished ? teacherstate::failed : teacherstate::queued;
            else
                l.state = teacherstate::transcriptionFailed;
            const QString detail = timedOut
                ? QStringLiteral("The connection timed out while waiting for the wrap-up service. This does not "
                                 "erase your recording or saved transcript. Finish / retry resumes this same lesson.")
                : description;
            l.message = (complete ? kSavedTranscriptRetained : kRecordingRetained) + QLatin1Char(' ') + detail;
        });
    } catch (const std::exception&) {
        // The lesson keeps what was saved; the store's line still tells the teacher.
    }
    // A resumed lesson says it in its own message; the status line stays on what the teacher
    // last did.
    if (store.takeAsked(lessonID))
        store.setMessage(description);
}

// Sends the saved transcript to the paired computer, waits for the job, commits the checked result
// and asks for the receipt. Failures are thrown to runLesson, which words them for the teacher.
QCoro::Task<> TeacherPairedWork::computerBranch(TeacherStore& store, QUuid lessonID) {
    const std::weak_ptr<bool> alive = store.m_alive;
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    if (pairedGone(alive))
        co_return;
    if (!pairing)
        throw TeacherError::invalid(QStringLiteral(
            "Pair your computer to prepare the wrap-up. The saved transcript will retry; no audio is uploaded."));
    const std::optional<TeacherLesson> current = pairedCopy(store.m_ledger, lessonID);
    if (!current)
        co_return;
    TeacherClient client(*pairing);
    // An earlier run stored the result but may have missed the receipt, so only the receipt is
    // asked for and no job is sent again.
    if (current->result) {
        co_await receipt(store, client, *current);
        co_return;
    }
    // The processing state is set before the first request, so the lesson shows it during the
    // whole exchange.
    store.change(lessonID, [](TeacherLesson& l) {
        l.state = teacherstate::processing;
        l.message = QStringLiteral("Preparing the wrap-up on your computer from saved text. No recording is uploaded.");
    });
    // The store may be gone at any await; nothing touches it then.
    const auto stillThere = [&alive] {
        if (pairedGone(alive))
            throw common::CancellationError();
    };
    co_await client.registerMaterials();
    stillThere();
    co_await client.create(*current);
    stillThere();
    TeacherJobState job = co_await client.submitTranscript(*current);
    stillThere();
    const QString path = TeacherClient::jobPath(lessonID);
    // The computer may answer with a job that has already failed. Such a job is asked to retry
    // once, and the reply replaces the failed state before polling begins.
    if (job.state == QLatin1String("failed")) {
        const std::optional<QByteArray> empty = QByteArray("{}");
        const QByteArray reply = co_await client.dataRequest(path + QStringLiteral("/retry"), "POST", empty);
        stillThere();
        job = pairedJob(reply);
    }
    // Only "processing" keeps the loop going; any other state, known or not, ends it and is judged
    // below. The wait comes before the request, so the state just received is not asked for again
    // at once.
    while (job.state == QLatin1String("processing")) {
        co_await TeacherTiming::current().sleeper().sleep(TeacherTiming::current().pollInterval);
        if (pairedGone(alive))
            throw common::CancellationError();
        const QByteArray reply = co_await client.dataRequest(path, "GET");
        job = pairedJob(reply);
    }
    if (pairedGone(alive))
        throw common::CancellationError();
    // Only a finished result made from exactly the transcript that was sent is stored.
    const bool finished = job.state == QLatin1String("complete") || job.state == QLatin1String("acknowledged");
    // The comparison is exact. If the text sent was "Scale in G" and the result carries "Scale in
    // D", the result is refused even though the job says complete. The job's own error text is
    // used when it has one.
    if (!finished || !job.result || !current->deviceTranscript || job.result->transcript != current->deviceTranscript->text)
        throw TeacherError::processingFailed(
            job.error.value_or(QStringLiteral("Wrap-up could not finish. Saved transcript retained for retry.")));
    const TeacherResult kept = co_await pairedKeptDiagrams(*job.result);
    if (pairedGone(alive))
        throw common::CancellationError();
    // Tested after the last await before the commit, because the library's condition can change
    // while this coroutine is suspended.
    if (!store.m_healthy)
        throw pairedReopen();
    // Disk first, memory second: if the commit throws, the store's ledger is still the old one and
    // no change signal goes out.
    TeacherLedger copy = store.m_ledger;
    store.m_disk.commit(kept, lessonID, copy, TeacherMaterialCatalog::all(), true);
    store.m_ledger = std::move(copy);
    emit store.ledgerChanged();
    // Read again after the commit, because the copy taken at the start has no result and receipt
    // would refuse it.
    const std::optional<TeacherLesson> committed = pairedCopy(store.m_ledger, lessonID);
    co_await receipt(store, client, *committed);
}

// Confirms the saved result to the computer by its digest, then settles what happens to the
// recording. The lesson is passed by value, so it survives the await; the client is a reference
// and must outlive the task, which holds because the caller awaits it.
QCoro::Task<> TeacherPairedWork::receipt(TeacherStore& store, TeacherClient& client, TeacherLesson current) {
    const std::weak_ptr<bool> alive = store.m_alive;
    if (!current.result)
        throw TeacherError::invalid(QStringLiteral("The email draft and wrap-up are not saved."));
    const TeacherResult result = *current.result;
    const std::optional<QByteArray> body = pairedDigestBody(result.digest);
    const QByteArray reply = co_await client.dataRequest(TeacherClient::jobPath(current.id) + QStringLiteral("/ack"),
                                                         "POST", body);
    if (pairedGone(alive))
        throw common::CancellationError();
    const TeacherJobState job = pairedJob(reply);
    // Both identifiers are lowercased, so the letter case of the reply does not matter. A reply
    // for another lesson, or in any state but acknowledged, leaves the recording in place.
    if (job.id.toLower() != common::uuids::lower(current.id) || job.state != QLatin1String("acknowledged"))
        throw TeacherError::invalid(
            QStringLiteral("Waiting for the computer's saved-result receipt. Saved text retained."));
    // A retained recording also counts as settled: cleanupPending is cleared, but audioDeleted is
    // not set.
    if (pairedNeedsReview(current, result)) {
        store.change(current.id, [](TeacherLesson& l) {
            l.cleanupPending = false;
            l.message = QStringLiteral(
                "Wrap-up saved. Recording retained: review the speech and material warnings before sending.");
        });
        co_return;
    }
    // The audio goes first and the lesson is marked afterwards. If the removal throws,
    // audioDeleted is not set and cleanupPending is not cleared.
    store.m_disk.removeAudioAfterSavedReceipt(current.id, result.digest);
    store.change(current.id, [](TeacherLesson& l) {
        l.cleanupPending = false;
        l.audioDeleted = true;
        l.message = QStringLiteral("Wrap-up and email draft saved. Transcript retained; lesson recording deleted.");
    });
}

// Gets the wrap-up from the cloud function and commits it here. No receipt is involved, so the
// local commit alone opens the way to removing the recording.
QCoro::Task<> TeacherPairedWork::cloudBranch(TeacherStore& store, QUuid lessonID) {
    const std::weak_ptr<bool> alive = store.m_alive;
    std::optional<TeacherLesson> current = pairedCopy(store.m_ledger, lessonID);
    if (!current)
        co_return;
    // A lesson whose cloud result was saved before the run was cut short only finishes its
    // clean-up: nothing is sent or stored again, and its state stays "saved".
    if (!current->result) {
        store.change(lessonID, [](TeacherLesson& l) {
            l.state = teacherstate::processing;
            l.message = QStringLiteral(
                "Preparing cloud wrap-up from saved text. No audio or student email is uploaded.");
        });
        // The function gets its own copy of the lesson, so changes to the ledger during the await
        // do not reach it.
        const TeacherResult result = co_await m_options.cloudPrepare(*current);
        if (pairedGone(alive))
            throw common::CancellationError();
        if (!store.m_healthy)
            throw pairedReopen();
        TeacherLedger copy = store.m_ledger;
        store.m_disk.commit(result, lessonID, copy, TeacherMaterialCatalog::all(), false);
        store.m_ledger = std::move(copy);
        emit store.ledgerChanged();
        // The local copy predates the commit. Giving it the result lets the clean-up below serve
        // both a fresh run and a resumed one.
        current->result = result;
    }
    if (!pairedNeedsReview(*current, *current->result)) {
        store.m_disk.removeAudioAfterSavedReceipt(lessonID, current->result->digest);
        store.change(lessonID, [](TeacherLesson& l) { l.audioDeleted = true; });
    }
    // Pending clean-up ends whether or not the audio was kept, so this change stands outside the
    // condition.
    store.change(lessonID, [](TeacherLesson& l) {
        l.cleanupPending = false;
        l.message = QStringLiteral("Cloud wrap-up saved on this device. Review notes and materials before sending.");
    });
}

// ---- regeneration ----

void TeacherPairedWork::regenerateLesson(TeacherStore& store, const QUuid& lessonID, bool resuming) {
    if (isBusy(lessonID) || store.m_recordingID == lessonID)
        return;
    // Regeneration replaces an existing wrap-up, so a lesson without a saved result is left alone
    // and not marked busy.
    const std::optional<TeacherLesson> lesson = pairedCopy(store.m_ledger, lessonID);
    if (!lesson || !lesson->result)
        return;
    m_tasks.insert(lessonID);
    beginRegeneration(store, lessonID, resuming, *lesson);
}

// Loads the pairing before anything in the lesson changes, then hands over to the actual run. The
// lesson is taken by value because the caller's copy ends when this coroutine first suspends.
QCoro::Task<> TeacherPairedWork::beginRegeneration(TeacherStore& store, QUuid lessonID, bool resuming,
                                                   TeacherLesson lesson) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    // Without a stored pairing nothing happens and nothing is shown.
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    if (pairedGone(alive))
        co_return;
    if (!pairing) {
        // The mark set by regenerateLesson must be removed here, as the run that normally removes
        // it does not start.
        m_tasks.erase(lessonID);
        co_return;
    }
    co_await runRegeneration(store, *pairing, resuming, std::move(lesson));
}

// Asks the computer for a new wrap-up from the saved transcript and swaps it in. The old one stays
// current until the commit, so a failure before that point loses nothing.
QCoro::Task<> TeacherPairedWork::runRegeneration(TeacherStore& store, TeacherPairing pairing, bool resuming,
                                                 TeacherLesson lesson) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    const QUuid lessonID = lesson.id;
    std::exception_ptr error;
    try {
        TeacherClient client(pairing);
        // Resuming reuses the saved operation ID, so the request and the stored history treat it
        // as the same regeneration. A fresh start, or a resume with no saved ID, gets a new one.
        const QUuid operation = resuming && lesson.regenerationID ? *lesson.regenerationID : QUuid::createUuid();
        const QString operationText = common::uuids::lower(operation);
        co_await client.registerMaterials();
        if (pairedGone(alive))
            co_return;
        // The ID is stored before the request goes out, so a run cut short during the request can
        // be resumed under the same ID.
        store.change(lessonID, [&](TeacherLesson& l) {
            l.regenerationID = operation;
            l.message = QStringLiteral("Regenerating from the saved transcript. Your previous wrap-up is retained.");
        });
        const QString path = TeacherClient::jobPath(lessonID);
        const std::optional<QByteArray> request =
            cj::writeBytes(cj::Value{{"operationID", cj::encode(operationText)}, {"spokenMaterialVersion", 1}});
        QByteArray reply = co_await client.dataRequest(path + QStringLiteral("/regenerate"), "POST", request);
        if (pairedGone(alive))
            co_return;
        TeacherJobState job = pairedJob(reply);
        while (job.state == QLatin1String("processing")) {
            co_await TeacherTiming::current().sleeper().sleep(TeacherTiming::current().pollInterval);
            if (pairedGone(alive))
                co_return;
            reply = co_await client.dataRequest(path, "GET");
            job = pairedJob(reply);
        }
        if (pairedGone(alive))
            co_return;
        const bool finished = job.state == QLatin1String("complete") || job.state == QLatin1String("acknowledged");
        // The job path belongs to the lesson and not to one regeneration, so a complete state
        // could describe an earlier result. Only a reply carrying this operation's ID is accepted.
        if (!finished || !job.result || !job.regenerationOperationID
            || job.regenerationOperationID->toLower() != operationText)
            throw TeacherError::processingFailed(
                job.error.value_or(QStringLiteral("Regeneration did not finish; previous notes retained.")));
        const TeacherResult result = co_await pairedKeptDiagrams(*job.result);
        if (pairedGone(alive))
            co_return;

        // The wrap-up the teacher saw becomes the newest prior version, once per operation.
        TeacherLedger copy = store.m_ledger;
        const auto target = std::find_if(copy.lessons.begin(), copy.lessons.end(),
                                         [&](const TeacherLesson& l) { return l.id == lessonID; });
        if (target != copy.lessons.end()) {
            // With prior versions [B, A] and C on show, the list becomes [C, B, A]. If the run
            // resumes with the same ID after the commit, the test fails and the new wrap-up is not
            // filed as its own predecessor.
            if (target->lastRegenerationID != operation) {
                if (const std::optional<TeacherResult> visible = target->visibleResult()) {
                    std::vector<TeacherResult> prior = target->priorResults.value_or(std::vector<TeacherResult>{});
                    prior.insert(prior.begin(), *visible);
                    target->priorResults = std::move(prior);
                    target->lastRegenerationID = operation;
                }
            }
            // The edits belong to the replaced wrap-up. They are cleared after the visible version
            // has been filed, and on the copy, so a failed commit leaves them in the store.
            target->editedWrapUp.reset();
            target->editedPracticeSteps.reset();
            target->editedPrivateNotes.reset();
            target->editedEmailBody.reset();
        }
        if (!store.m_healthy)
            throw pairedReopen();
        // The history, the cleared edits and the new result go to disk in one commit, and the
        // ledger in memory follows only when it succeeds.
        store.m_disk.commit(result, lessonID, copy, TeacherMaterialCatalog::all(), true);
        store.m_ledger = std::move(copy);
        emit store.ledgerChanged();

        const std::optional<QByteArray> ack = pairedDigestBody(result.digest);
        reply = co_await client.dataRequest(path + QStringLiteral("/ack"), "POST", ack);
        if (pairedGone(alive))
            co_return;
        const TeacherJobState receipt = pairedJob(reply);
        // A wrong or missing receipt leaves the new wrap-up saved. The operation ID also stays,
        // because only the success path below and a processingFailed error clear it.
        if (receipt.id.toLower() != common::uuids::lower(lessonID) || receipt.state != QLatin1String("acknowledged"))
            throw TeacherError::invalid(QStringLiteral("The new wrap-up is saved; its receipt will retry."));

        // The lesson may have changed during the request, so the review question is put to its
        // present state. If it is no longer in the ledger, the result alone decides.
        const std::optional<TeacherLesson> now = pairedCopy(store.m_ledger, lessonID);
        const bool keep = now ? pairedNeedsReview(*now, result) : result.requiresAudioReview();
        if (!keep)
            store.m_disk.removeAudioAfterSavedReceipt(lessonID, result.digest);
        // Clearing the operation ID closes the regeneration, so it happens only after the receipt
        // and any removal of the audio have succeeded.
        store.change(lessonID, [keep](TeacherLesson& l) {
            l.hasLocalDraft = false;
            l.regenerationID.reset();
            l.cleanupPending = false;
            if (keep) {
                l.message = QStringLiteral("New wrap-up saved. Recording retained to review recovered speech.");
            } else {
                l.audioDeleted = true;
                l.message = QStringLiteral("New wrap-up saved. Previous version retained below.");
            }
        });
    } catch (...) {
        error = std::current_exception();
    }
    if (pairedGone(alive))
        co_return;
    if (error) {
        std::optional<TeacherError> teacher;
        const bool notFinished = pairedAs(error, teacher) && teacher->kind() == TeacherError::Kind::processingFailed;
        const QString description = pairedDescribe(error);
        try {
            store.change(lessonID, [&](TeacherLesson& l) {
                // A processingFailed error ends this operation, and the next attempt gets a new
                // ID. After other errors, such as a timeout, the ID stays and a resume continues
                // the same operation.
                if (notFinished)
                    l.regenerationID.reset();
                l.message = kRegenerationPrefix + description;
            });
        } catch (const std::exception&) {
        }
    }
    // Reached after success and after a recorded failure alike, so the lesson can be processed or
    // regenerated again.
    m_tasks.erase(lessonID);
}
