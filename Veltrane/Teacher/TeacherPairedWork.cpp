#include "Veltrane/Teacher/TeacherPairedWork.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Speech/LessonOfflineRecognizer.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QCollator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>

namespace cj = common::json;

namespace {

const QString kRosterFailed = QStringLiteral(
    "Computer unavailable · showing the saved schedule. Your student edits stay saved here and will retry.");
const QString kHistoryFailed =
    QStringLiteral("History refresh could not finish. Saved lessons and draft edits are retained. Check your "
                   "computer connection and setup update, then refresh.");
const QString kSavedTranscriptRetained = QStringLiteral("Saved transcript retained for retry.");
const QString kRecordingRetained = QStringLiteral("Recording retained for transcription retry.");
const QString kRegenerationPrefix = QStringLiteral("Previous notes retained. Regeneration could not finish. ");

bool pairedGone(const std::weak_ptr<bool>& alive) {
    const auto flag = alive.lock();
    return !flag || !*flag;
}

TeacherError pairedReopen() {
    return TeacherError::invalid(QStringLiteral("Reopen the saved teacher library before making changes."));
}

const TeacherLesson* pairedFind(const TeacherLedger& ledger, const QUuid& id) {
    const auto it = std::find_if(ledger.lessons.begin(), ledger.lessons.end(),
                                 [&](const TeacherLesson& l) { return l.id == id; });
    return it == ledger.lessons.end() ? nullptr : &*it;
}

std::optional<TeacherLesson> pairedCopy(const TeacherLedger& ledger, const QUuid& id) {
    const TeacherLesson* lesson = pairedFind(ledger, id);
    return lesson ? std::optional<TeacherLesson>(*lesson) : std::nullopt;
}

// Whether the recording stays for the teacher to listen to.
bool pairedNeedsReview(const TeacherLesson& lesson, const TeacherResult& result) {
    return lesson.recordingNeedsReview.value_or(false) || (lesson.recordingGaps && !lesson.recordingGaps->empty())
        || (lesson.deviceTranscript && lesson.deviceTranscript->requiresAudioReview()) || result.requiresAudioReview();
}

bool pairedCompleteTranscript(const TeacherLesson& lesson) {
    return lesson.deviceTranscript && lesson.deviceTranscript->complete;
}

TeacherJobState pairedJob(const QByteArray& body) { return TeacherJobState::fromJson(cj::parse(body)); }

QByteArray pairedDigestBody(const QString& digest) { return cj::writeBytes(cj::Value{{"digest", cj::encode(digest)}}); }

QString pairedDescribe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return TeacherStore::describe(e);
    } catch (...) {
        return common::errorSentence(error);
    }
}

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

// Natural order of names: letter case ignored, digit runs by value.
void pairedSortByName(std::vector<TeacherStudent>& students) {
    QCollator collator(TeacherEnvironment::current().locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(students.begin(), students.end(), [&](const TeacherStudent& a, const TeacherStudent& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

QCoro::Task<TeacherResult> pairedCloudUnavailable(TeacherLesson) {
    throw TeacherError::invalid(
        QStringLiteral("Cloud wrap-ups are not available in this version. Saved transcript retained."));
    co_return TeacherResult{};
}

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

LessonTranscriber& TeacherLessonTranscription::transcriber() {
    if (!m_transcriber) {
        m_transcriber = std::make_unique<LessonTranscriber>();
        connect(m_transcriber.get(), &LessonTranscriber::stateChanged, this, &TeacherTranscription::changed);
    }
    return *m_transcriber;
}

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
    if (!m_options.isActive)
        m_options.isActive = [] {
            return !qGuiApp || QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    if (!m_options.cloudPrepare)
        m_options.cloudPrepare = pairedInstalledCloud;
}

TeacherTranscription& TeacherPairedWork::transcription() {
    if (!m_options.transcription)
        m_options.transcription = std::make_shared<TeacherLessonTranscription>();
    return *m_options.transcription;
}

void TeacherPairedWork::syncStudents(TeacherStore& store, bool force) { studentSync(store, force); }

void TeacherPairedWork::syncHistory(TeacherStore& store, bool force) { historySync(store, force); }

// ---- roster ----

QCoro::Task<> TeacherPairedWork::studentSync(TeacherStore& store, bool force) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    if (store.m_syncingStudents)
        co_return;
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    if (pairedGone(alive) || !pairing || store.m_syncingStudents)
        co_return;
    store.m_syncingStudents = true;
    emit store.syncStateChanged();

    bool failed = false;
    QList<QUuid> pending;
    std::optional<QString> calendarWarning;
    try {
        TeacherClient client(*pairing);
        TeacherRoster read = co_await client.roster(force);
        if (pairedGone(alive))
            co_return;
        std::map<QString, QString> preferences;
        try {
            preferences = co_await client.teacherPreferences();
        } catch (const std::exception&) {
            // The sync goes on without them.
        }
        if (pairedGone(alive))
            co_return;
        // Taken over before the roster is checked; a value set on the device is never replaced.
        TeacherSettings& settings = *TeacherEnvironment::current().settings;
        for (const auto& [macKey, deviceKey] : {std::pair{"teacherName", "teacher.displayName"},
                                                std::pair{"preferredSender", "teacher.preferredSender"}}) {
            const auto current = settings.text(QLatin1String(deviceKey));
            const auto offered = preferences.find(QLatin1String(macKey));
            if ((current && !current->isEmpty()) || preferences.empty() || offered == preferences.end())
                continue;
            const QString& value = offered->second;
            if (teachertext::count(value) <= 320 && !value.contains(QLatin1Char('\n'))
                && !value.contains(QLatin1Char('\r')))
                settings.setText(QLatin1String(deviceKey), value);
        }
        if (read.students.size() > 1000)
            throw TeacherError::invalid(QStringLiteral("The computer roster is too large."));
        for (const TeacherStudent& s : read.students)
            s.validate();

        for (const QUuid& id : store.m_ledger.pendingStudentIDs.value_or(std::vector<QUuid>{}))
            if (!pending.contains(id))
                pending.append(id);
        for (const TeacherStudent& s : store.m_ledger.students) {
            const bool known = std::any_of(read.students.begin(), read.students.end(),
                                           [&](const TeacherStudent& r) { return r.id == s.id; });
            if (!known && !pending.contains(s.id))
                pending.append(s.id);
        }

        TeacherRoster inHand = std::move(read);
        const QList<QUuid> uploads = pending.mid(0, 64);
        for (const QUuid& id : uploads) {
            const auto student = std::find_if(store.m_ledger.students.begin(), store.m_ledger.students.end(),
                                              [&](const TeacherStudent& s) { return s.id == id; });
            if (student == store.m_ledger.students.end()) {
                pending.removeAll(id);
                continue;
            }
            const TeacherStudent uploaded = *student;
            inHand = co_await client.saveStudent(uploaded);
            if (pairedGone(alive))
                co_return;
            const auto again = std::find_if(store.m_ledger.students.begin(), store.m_ledger.students.end(),
                                            [&](const TeacherStudent& s) { return s.id == id; });
            if (again != store.m_ledger.students.end() && again->sameProfile(uploaded))
                pending.removeAll(id);
        }

        // The merge reads the library as it is now: edits made while the sync waited count.
        const TeacherLedger& now = store.m_ledger;
        for (const QUuid& id : now.pendingStudentIDs.value_or(std::vector<QUuid>{})) {
            const auto local = std::find_if(now.students.begin(), now.students.end(),
                                            [&](const TeacherStudent& s) { return s.id == id; });
            if (local == now.students.end())
                continue;
            const auto remote = std::find_if(inHand.students.begin(), inHand.students.end(),
                                             [&](const TeacherStudent& s) { return s.id == id; });
            if ((remote == inHand.students.end() || !remote->sameProfile(*local)) && !pending.contains(id))
                pending.append(id);
        }
        std::vector<TeacherStudent> merged;
        for (const TeacherStudent& s : inHand.students)
            if (!pending.contains(s.id))
                merged.push_back(s);
        for (const TeacherStudent& s : now.students)
            if (pending.contains(s.id))
                merged.push_back(s);
        pairedSortByName(merged);
        TeacherLedger copy = now;
        copy.students = std::move(merged);
        copy.pendingStudentIDs = std::vector<QUuid>(pending.begin(), pending.end());
        copy.schedule = inHand.schedule;
        copy.scheduleThrough = inHand.scheduleThrough;
        copy.scheduleTimeZone = inHand.scheduleTimeZone;
        copy.rosterRevision = inHand.revision;
        store.write(std::move(copy));
        calendarWarning = inHand.calendarWarning;
    } catch (const std::exception&) {
        failed = true;
    }
    if (pairedGone(alive))
        co_return;
    if (failed) {
        store.m_studentSyncMessage = kRosterFailed;
        store.m_syncingStudents = false;
        emit store.syncStateChanged();
        co_return;
    }
    co_await historySync(store, force);
    if (pairedGone(alive))
        co_return;
    if (calendarWarning)
        store.m_studentSyncMessage = *calendarWarning;
    else
        store.m_studentSyncMessage = pending.isEmpty()
            ? QStringLiteral("Students and schedule synced with your computer")
            : QStringLiteral("Student changes saved here; waiting to sync with your computer");
    store.m_syncingStudents = false;
    emit store.syncStateChanged();
}

// ---- history ----

QCoro::Task<> TeacherPairedWork::historySync(TeacherStore& store, bool force) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    if (store.m_syncingHistory)
        co_return;
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    if (pairedGone(alive) || !pairing || store.m_syncingHistory)
        co_return;
    store.m_syncingHistory = true;
    emit store.syncStateChanged();

    bool failed = false;
    try {
        TeacherClient client(*pairing);

        // Archive and restore decisions made here go first.
        const std::vector<TeacherLesson> snapshot = store.m_ledger.lessons;
        for (const TeacherLesson& lesson : snapshot) {
            if (!lesson.result || !lesson.pendingArchiveOperation || isBusy(lesson.id))
                continue;
            const QUuid operation = *lesson.pendingArchiveOperation;
            co_await client.archiveHistory(lesson, operation);
            if (pairedGone(alive))
                co_return;
            const TeacherLesson* now = pairedFind(store.m_ledger, lesson.id);
            if (now && now->pendingArchiveOperation == operation)
                store.change(lesson.id, [](TeacherLesson& l) { l.pendingArchiveOperation.reset(); });
        }

        const std::optional<double> since = force ? std::nullopt : store.m_ledger.historySyncedThrough;
        qint64 cursor = 0;
        std::optional<double> through;
        bool heldBack = false;
        double snapshotAt = 0;
        for (;;) {
            const TeacherHistoryPage page = co_await client.historyPage(cursor, since, through);
            if (pairedGone(alive))
                co_return;
            snapshotAt = page.snapshotAt;
            for (const TeacherHistoryEntry& item : page.items) {
                if (isBusy(item.id) || store.m_recordingID == item.id) {
                    heldBack = true;
                    continue;
                }
                const TeacherLesson* known = pairedFind(store.m_ledger, item.id);
                if (known && known->historyRevision && *known->historyRevision == item.revision)
                    continue;
                const TeacherHistoryEntry entry = co_await client.historyLesson(item.id);
                if (pairedGone(alive))
                    co_return;

                // Taking the entry over, on the library as it is after the fetch.
                if (isBusy(entry.id) || store.m_recordingID == entry.id || !entry.result
                    || entry.revision.size() != 64 || entry.result->digest != entry.resultDigest)
                    continue;
                entry.student.validate();
                for (const TeacherMaterial& m : entry.result->materials) {
                    const QUrl url(m.url, QUrl::StrictMode);
                    if (!url.isValid())
                        throw TeacherError::invalid(QStringLiteral("A saved lesson link needs review."));
                    if (ZaveSharedLesson::readLink(m.url).id != m.id)
                        throw TeacherError::invalid(QStringLiteral("A saved lesson link needs review."));
                }
                const std::optional<TeacherLesson> previous = pairedCopy(store.m_ledger, entry.id);
                TeacherLedger copy = store.m_ledger;
                if (!previous) {
                    TeacherLesson fresh;
                    fresh.id = entry.id;
                    fresh.student = entry.student;
                    fresh.createdAt = entry.createdAt;
                    fresh.state = teacherstate::ready;
                    copy.lessons.push_back(std::move(fresh));
                }
                auto target = std::find_if(copy.lessons.begin(), copy.lessons.end(),
                                           [&](const TeacherLesson& l) { return l.id == entry.id; });
                target->materials = entry.result->materials;
                if (!store.m_healthy)
                    throw pairedReopen();
                store.m_disk.commit(*entry.result, entry.id, copy, {}, previous ? previous->cleanupPending : false);
                const bool audio = QFileInfo::exists(store.m_disk.audioPath(entry.id));
                target = std::find_if(copy.lessons.begin(), copy.lessons.end(),
                                      [&](const TeacherLesson& l) { return l.id == entry.id; });
                target->mergeHistory(entry, previous, audio);
                std::stable_sort(copy.lessons.begin(), copy.lessons.end(),
                                 [](const TeacherLesson& a, const TeacherLesson& b) { return a.createdAt > b.createdAt; });
                store.write(std::move(copy));
            }
            if (!page.nextCursor)
                break;
            if (*page.nextCursor <= cursor)
                throw TeacherError::invalid(
                    QStringLiteral("History refresh could not advance. Saved notes are retained."));
            cursor = *page.nextCursor;
            through = page.snapshotAt;
        }
        TeacherLedger copy = store.m_ledger;
        if (!heldBack)
            copy.historySyncedThrough = snapshotAt;
        store.write(std::move(copy));
    } catch (const std::exception&) {
        failed = true;
    }
    if (pairedGone(alive))
        co_return;
    store.m_historySyncMessage =
        failed ? kHistoryFailed
               : QStringLiteral("Lesson history synced with your computer. Saved notes are available offline.");
    store.m_syncingHistory = false;
    emit store.syncStateChanged();
}

// ---- device transcript ----

QCoro::Task<> TeacherPairedWork::prepareDeviceTranscript(TeacherStore& store, QUuid lessonID) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    const std::optional<TeacherLesson> lesson = pairedCopy(store.m_ledger, lessonID);
    if (!lesson)
        throw TeacherError::invalid(QStringLiteral("Lesson not found."));
    const auto queued = [&] {
        store.change(lessonID, [](TeacherLesson& l) {
            l.state = teacherstate::queued;
            l.message = QStringLiteral("Transcript saved. Recording retained until the wrap-up and material checks "
                                       "finish. No audio is uploaded.");
        });
    };
    if (pairedCompleteTranscript(*lesson)) {
        lesson->deviceTranscript->validateForProcessing();
        queued();
        co_return;
    }

    TeacherTranscription& transcriber = transcription();
    while (transcriber.recordingID()) {
        co_await TeacherTiming::current().sleeper().sleep(TeacherTiming::current().transcriberWait);
        if (pairedGone(alive))
            throw common::CancellationError();
    }
    store.change(lessonID, [](TeacherLesson& l) {
        l.state = teacherstate::transcribing;
        l.message = QStringLiteral("Transcribing on this device. Keep Veltrane open until the transcript is saved.");
    });

    // The transcriber's status line shows with the lesson while it is transcribing.
    const auto mirror = [&store, alive, lessonID, &transcriber] {
        const std::optional<QString> status = transcriber.message();
        if (pairedGone(alive) || !status)
            return;
        const TeacherLesson* now = pairedFind(store.m_ledger, lessonID);
        if (!now || now->state != teacherstate::transcribing)
            return;
        try {
            store.change(lessonID, [&](TeacherLesson& l) { l.message = *status; });
        } catch (const std::exception&) {
        }
    };
    mirror();
    QMetaObject::Connection mirroring = QObject::connect(&transcriber, &TeacherTranscription::changed, &store, mirror);
    const auto stopMirroring = qScopeGuard([&] { QObject::disconnect(mirroring); });

    QStringList hints;
    for (const TeacherMaterial& m : lesson->materials)
        hints.append(m.title);
    const QString path = store.m_disk.audioPath(lessonID);
    const ZaveTranscript heard = co_await transcriber.transcribe(path, lessonID, hints);
    if (pairedGone(alive))
        throw common::CancellationError();
    if (!heard.speechCoverage)
        throw TeacherError::invalid(QStringLiteral("Transcription coverage is missing. Recording retained."));
    const LessonSpeechCoverage& coverage = *heard.speechCoverage;
    coverage.validate();

    TeacherDeviceTranscript made;
    made.text = heard.text;
    made.localeIdentifier = heard.localeIdentifier.value_or(QString());
    made.duration = coverage.duration;
    const bool unfinished = !coverage.unfinished().empty();
    const bool silent = !coverage.withoutWords().empty();
    made.complete = !unfinished && (!silent || heard.wholeFileProcessed.value_or(false))
        && teachertext::count(teachertext::trimmed(heard.text)) >= 20;
    made.createdAt = TeacherDate::now();
    made.sections = TeacherTranscriptSection::sections(coverage);
    made.wholeFileProcessed = heard.wholeFileProcessed;
    made.originalText = heard.originalText;
    if (heard.recognitionNotes)
        made.recognitionNotes = QStringList(heard.recognitionNotes->begin(), heard.recognitionNotes->end());
    const auto note = [&](const QString& text) {
        if (!made.recognitionNotes)
            made.recognitionNotes = QStringList{};
        made.recognitionNotes->append(text);
    };
    if (lesson->recordingNeedsReview.value_or(false) || (lesson->recordingGaps && !lesson->recordingGaps->empty()))
        note(QStringLiteral("Recording was interrupted. Review the lesson’s recording gaps; speech during those "
                            "gaps was not captured."));
    if (heard.wholeFileProcessed.value_or(false) && silent)
        note(QStringLiteral("No words were found in some audio sections. The whole file was processed, but the "
                            "recording is retained so those gaps can be reviewed."));

    if (!store.m_healthy)
        throw pairedReopen();
    TeacherLedger copy = store.m_ledger;
    store.m_disk.saveDeviceTranscript(made, lessonID, copy);
    store.m_ledger = std::move(copy);
    emit store.ledgerChanged();
    LessonOfflineRecognizer::removeCheckpoint(lessonID);
    QObject::disconnect(mirroring);
    made.validateForProcessing();
    queued();
}

// ---- a lesson's road ----

void TeacherPairedWork::processLesson(TeacherStore& store, const QUuid& lessonID) {
    if (isBusy(lessonID) || store.m_recordingID == lessonID)
        return;
    m_tasks.insert(lessonID);
    runLesson(store, lessonID);
}

QCoro::Task<> TeacherPairedWork::runLesson(TeacherStore& store, QUuid lessonID) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    const std::optional<TeacherLesson> start = pairedCopy(store.m_ledger, lessonID);
    if (!start) {
        store.takeAsked(lessonID);
        m_tasks.erase(lessonID);
        co_return;
    }
    std::exception_ptr error;
    try {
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
    if (pairedGone(alive))
        co_return;
    if (!error) {
        store.takeAsked(lessonID);
        m_tasks.erase(lessonID);
        co_return;
    }
    std::optional<LessonTranscriptionError> transcription;
    const bool paused = pairedAs(error, transcription) && transcription->kind() == LessonTranscriptionError::Kind::paused;
    finishFailedLesson(store, lessonID, error);
    m_tasks.erase(lessonID);
    if (paused && m_options.isActive())
        processLesson(store, lessonID);
}

void TeacherPairedWork::finishFailedLesson(TeacherStore& store, const QUuid& lessonID, std::exception_ptr error) {
    std::optional<LessonTranscriptionError> transcription;
    std::optional<TeacherError> teacher;
    std::optional<TeacherNetworkError> network;
    const bool paused = pairedAs(error, transcription) && transcription->kind() == LessonTranscriptionError::Kind::paused;
    const bool notFinished = pairedAs(error, teacher) && teacher->kind() == TeacherError::Kind::processingFailed;
    const bool timedOut = pairedAs(error, network) && network->code() == TeacherNetworkError::Code::timedOut;
    const QString description = pairedDescribe(error);
    try {
        store.change(lessonID, [&](TeacherLesson& l) {
            if (l.result) {
                l.message = QStringLiteral(
                    "Written results saved. Receipt confirmation will retry when the computer reconnects.");
                return;
            }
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
    if (current->result) {
        co_await receipt(store, client, *current);
        co_return;
    }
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
    if (job.state == QLatin1String("failed")) {
        const std::optional<QByteArray> empty = QByteArray("{}");
        const QByteArray reply = co_await client.dataRequest(path + QStringLiteral("/retry"), "POST", empty);
        stillThere();
        job = pairedJob(reply);
    }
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
    if (!finished || !job.result || !current->deviceTranscript || job.result->transcript != current->deviceTranscript->text)
        throw TeacherError::processingFailed(
            job.error.value_or(QStringLiteral("Wrap-up could not finish. Saved transcript retained for retry.")));
    if (!store.m_healthy)
        throw pairedReopen();
    TeacherLedger copy = store.m_ledger;
    store.m_disk.commit(*job.result, lessonID, copy, TeacherMaterialCatalog::all(), true);
    store.m_ledger = std::move(copy);
    emit store.ledgerChanged();
    const std::optional<TeacherLesson> committed = pairedCopy(store.m_ledger, lessonID);
    co_await receipt(store, client, *committed);
}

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
    if (job.id.toLower() != common::uuids::lower(current.id) || job.state != QLatin1String("acknowledged"))
        throw TeacherError::invalid(
            QStringLiteral("Waiting for the computer's saved-result receipt. Saved text retained."));
    if (pairedNeedsReview(current, result)) {
        store.change(current.id, [](TeacherLesson& l) {
            l.cleanupPending = false;
            l.message = QStringLiteral(
                "Wrap-up saved. Recording retained: review the speech and material warnings before sending.");
        });
        co_return;
    }
    store.m_disk.removeAudioAfterSavedReceipt(current.id, result.digest);
    store.change(current.id, [](TeacherLesson& l) {
        l.cleanupPending = false;
        l.audioDeleted = true;
        l.message = QStringLiteral("Wrap-up and email draft saved. Transcript retained; lesson recording deleted.");
    });
}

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
        const TeacherResult result = co_await m_options.cloudPrepare(*current);
        if (pairedGone(alive))
            throw common::CancellationError();
        if (!store.m_healthy)
            throw pairedReopen();
        TeacherLedger copy = store.m_ledger;
        store.m_disk.commit(result, lessonID, copy, TeacherMaterialCatalog::all(), false);
        store.m_ledger = std::move(copy);
        emit store.ledgerChanged();
        current->result = result;
    }
    if (!pairedNeedsReview(*current, *current->result)) {
        store.m_disk.removeAudioAfterSavedReceipt(lessonID, current->result->digest);
        store.change(lessonID, [](TeacherLesson& l) { l.audioDeleted = true; });
    }
    store.change(lessonID, [](TeacherLesson& l) {
        l.cleanupPending = false;
        l.message = QStringLiteral("Cloud wrap-up saved on this device. Review notes and materials before sending.");
    });
}

// ---- regeneration ----

void TeacherPairedWork::regenerateLesson(TeacherStore& store, const QUuid& lessonID, bool resuming) {
    if (isBusy(lessonID) || store.m_recordingID == lessonID)
        return;
    const std::optional<TeacherLesson> lesson = pairedCopy(store.m_ledger, lessonID);
    if (!lesson || !lesson->result)
        return;
    m_tasks.insert(lessonID);
    beginRegeneration(store, lessonID, resuming, *lesson);
}

QCoro::Task<> TeacherPairedWork::beginRegeneration(TeacherStore& store, QUuid lessonID, bool resuming,
                                                   TeacherLesson lesson) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    // Without a stored pairing nothing happens and nothing is shown.
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    if (pairedGone(alive))
        co_return;
    if (!pairing) {
        m_tasks.erase(lessonID);
        co_return;
    }
    co_await runRegeneration(store, *pairing, resuming, std::move(lesson));
}

QCoro::Task<> TeacherPairedWork::runRegeneration(TeacherStore& store, TeacherPairing pairing, bool resuming,
                                                 TeacherLesson lesson) {
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    const QUuid lessonID = lesson.id;
    std::exception_ptr error;
    try {
        TeacherClient client(pairing);
        const QUuid operation = resuming && lesson.regenerationID ? *lesson.regenerationID : QUuid::createUuid();
        const QString operationText = common::uuids::lower(operation);
        co_await client.registerMaterials();
        if (pairedGone(alive))
            co_return;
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
        if (!finished || !job.result || !job.regenerationOperationID
            || job.regenerationOperationID->toLower() != operationText)
            throw TeacherError::processingFailed(
                job.error.value_or(QStringLiteral("Regeneration did not finish; previous notes retained.")));

        // The wrap-up the teacher saw becomes the newest prior version, once per operation.
        TeacherLedger copy = store.m_ledger;
        const auto target = std::find_if(copy.lessons.begin(), copy.lessons.end(),
                                         [&](const TeacherLesson& l) { return l.id == lessonID; });
        if (target != copy.lessons.end()) {
            if (target->lastRegenerationID != operation) {
                if (const std::optional<TeacherResult> visible = target->visibleResult()) {
                    std::vector<TeacherResult> prior = target->priorResults.value_or(std::vector<TeacherResult>{});
                    prior.insert(prior.begin(), *visible);
                    target->priorResults = std::move(prior);
                    target->lastRegenerationID = operation;
                }
            }
            target->editedWrapUp.reset();
            target->editedPracticeSteps.reset();
            target->editedPrivateNotes.reset();
            target->editedEmailBody.reset();
        }
        if (!store.m_healthy)
            throw pairedReopen();
        const TeacherResult result = *job.result;
        store.m_disk.commit(result, lessonID, copy, TeacherMaterialCatalog::all(), true);
        store.m_ledger = std::move(copy);
        emit store.ledgerChanged();

        const std::optional<QByteArray> ack = pairedDigestBody(result.digest);
        reply = co_await client.dataRequest(path + QStringLiteral("/ack"), "POST", ack);
        if (pairedGone(alive))
            co_return;
        const TeacherJobState receipt = pairedJob(reply);
        if (receipt.id.toLower() != common::uuids::lower(lessonID) || receipt.state != QLatin1String("acknowledged"))
            throw TeacherError::invalid(QStringLiteral("The new wrap-up is saved; its receipt will retry."));

        const std::optional<TeacherLesson> now = pairedCopy(store.m_ledger, lessonID);
        const bool keep = now ? pairedNeedsReview(*now, result) : result.requiresAudioReview();
        if (!keep)
            store.m_disk.removeAudioAfterSavedReceipt(lessonID, result.digest);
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
                if (notFinished)
                    l.regenerationID.reset();
                l.message = kRegenerationPrefix + description;
            });
        } catch (const std::exception&) {
        }
    }
    m_tasks.erase(lessonID);
}
