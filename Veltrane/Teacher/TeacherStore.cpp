/*
 * Opens the teacher library under a folder lock, repairs lessons a previous run left half-way,
 * then serves edits, pairing and requests for lesson work. Edits go through write(), which
 * change() uses for a single lesson; the launch repair saves directly and publishes nothing
 * itself. Syncs, processing and regeneration are handed to m_work, and a sync that follows an edit
 * or a pairing is queued so the caller returns first. Coroutines and queued calls keep a weak
 * pointer to m_alive, because the store may be destroyed while they wait.
 */
#include "Veltrane/Teacher/TeacherStore.h"

#include "Common/Json.h"
#include "Common/Files.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Platform/FileRecorder.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherPairedWork.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimeZone>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <set>

namespace {

const QString kCannotOpen = QStringLiteral("Teacher library could not be opened. Existing files are unchanged. ");
const QString kStoredPairingRefused =
    QStringLiteral("The saved pairing with your computer is not valid and was not used. Pair your computer again.");

TeacherError storeReopen() {
    return TeacherError::invalid(QStringLiteral("Reopen the saved teacher library before making changes."));
}

// Not owned. Whoever installs a store has to install nullptr before destroying it, or shared()
// would return a dangling reference.
TeacherStore* g_installed = nullptr;

} // namespace

void TeacherLessonWork::syncStudents(TeacherStore&, bool) {}
void TeacherLessonWork::syncHistory(TeacherStore&, bool) {}
void TeacherLessonWork::processLesson(TeacherStore&, const QUuid&) {}
void TeacherLessonWork::regenerateLesson(TeacherStore&, const QUuid&, bool) {}
bool TeacherLessonWork::isBusy(const QUuid&) const { return false; }

// Uses no store state, so a coroutine can word its failure even when the store was destroyed while
// it waited.
QString TeacherStore::describe(const std::exception& error) {
    // The lesson reader's errors carry a code, not a sentence: the teacher screens word it.
    if (dynamic_cast<const ZaveLessonFileError*>(&error))
        return QStringLiteral("The lesson link could not be read.");
    return common::errorSentence(error);
}

TeacherStore::TeacherStore(TeacherDisk disk, std::shared_ptr<TeacherLessonWork> work, QObject* parent)
    : QObject(parent), m_disk(std::move(disk)),
      m_work(work ? std::move(work) : std::make_shared<TeacherPairedWork>()) {
    // The cast gives null under a plain QCoreApplication, which has no foreground state to follow,
    // and the connection is then skipped.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Only a lesson recording needs the return to the front; pending work otherwise
            // resumes with the workspace's own refresh.
            if (state == Qt::ApplicationActive && m_recordingID)
                recordingForeground();
        });
    // Back in the foreground, interrupted and paused lessons are taken up again (once the
    // library has opened, at start or on reopening).
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The connection exists before the library is opened, so m_healthy keeps an early
            // activation from resuming lessons of a library that is not loaded.
            if (state == Qt::ApplicationActive && m_healthy)
                resumePending();
        });
    // The pairing read goes on after the constructor returns; code that depends on paired() waits
    // for pairingLoaded() first.
    if (openLibrary())
        loadPairedFlag();
}

bool TeacherStore::openLibrary() {
    try {
        // One process per data folder: the folder that holds the library is locked for the
        // run, as the document store locks it; a second copy of the app only reads.
        if (m_disk.root().isEmpty())
            throw common::files::FileError(QStringLiteral("Application Support could not be located"));
        // The lock covers the parent of the library's root: for a root of /data/app/Teacher it is
        // /data/app that gets locked.
        const QString dataFolder = QFileInfo(m_disk.root()).absolutePath();
        common::files::ensurePrivateDirectory(dataFolder);
        // A lock taken by an earlier attempt is kept, so reopen() does not ask for the same folder
        // a second time.
        if (!m_folderLock)
            m_folderLock = common::files::lockFolder(dataFolder);
        // With no file on disk the ledger keeps its default value, which is how a first start gets
        // an empty library.
        if (auto stored = m_disk.readIfPresent())
            m_ledger = std::move(*stored);
        // Reached only after the read succeeded or found no file; from here on write() accepts
        // changes.
        m_healthy = true;
        // Only this process writes here now (the folder is locked), and none of its stores
        // is encoding, so any temporary left in "Audio" is a dead run's.
        if (m_storingAudio.empty() && encodesRunning() == 0) {
            try {
                m_disk.removeLeftoverAudio();
            } catch (const std::exception&) {
                // A leftover that stays costs only room; the library opens all the same.
            }
        }
    } catch (const std::exception& e) {
        // The file stays as it is: a library that cannot be read is never written over.
        m_message = kCannotOpen + describe(e);
        // No keychain read follows a failed opening, so the flag counts as read here; otherwise a
        // caller of pairingLoaded() would wait for a signal that does not come.
        m_pairingLoaded = true;
        return false;
    }

    // Launch recovery: lessons the last run left half-way.
    bool repaired = false;
    for (TeacherLesson& lesson : m_ledger.lessons) {
        // The disk wins over the record: audio that still exists is not deleted, whatever the flag
        // says.
        if (lesson.audioDeleted && QFileInfo::exists(m_disk.audioPath(lesson.id))) {
            lesson.audioDeleted = false;
            repaired = true;
        }
    }
    for (TeacherLesson& lesson : m_ledger.lessons) {
        // No recorder survives a restart, so a lesson still marked as recording was cut off. It
        // becomes ready, with the review flag set because its audio may be incomplete.
        if (lesson.state == teacherstate::recording) {
            lesson.state = teacherstate::ready;
            lesson.recordingNeedsReview = true;
            lesson.message = QStringLiteral("Recording stopped before Finish was selected. Audio retained; check its "
                                            "length before processing because part of the lesson may be missing.");
            repaired = true;
        }
    }
    for (TeacherLesson& lesson : m_ledger.lessons) {
        if (lesson.state == teacherstate::transcribing) {
            // Queued is one of the states resumePending() takes up, so an interrupted
            // transcription does not stay stuck in a state nothing is working on.
            lesson.state = teacherstate::queued;
            lesson.message = QStringLiteral("Transcription was interrupted. Recording retained; retry when ready.");
            repaired = true;
        }
    }
    if (repaired) {
        try {
            // Saved straight to disk instead of through write(), so no ledgerChanged is emitted
            // from here; reopen() emits it once the whole opening is over.
            m_disk.save(m_ledger);
        } catch (const std::exception& e) {
            // The repaired lessons stay in memory; the next start repeats the recovery.
            m_message = kCannotOpen + describe(e);
            m_pairingLoaded = true;
            return false;
        }
    }
    // Runs after the recovery, so lessons just turned from recording to ready are already in their
    // final state when it looks for captures.
    keepCapturesAsAac();
    return true;
}

bool TeacherStore::reopen() {
    if (m_healthy)
        return true;
    // Starts from an empty ledger, so nothing of the failed attempt remains if the file turns out
    // to be missing this time.
    m_ledger = TeacherLedger{};
    m_message.reset();
    const bool opened = openLibrary();
    if (opened) {
        m_message = QStringLiteral("Teacher library reopened.");
        loadPairedFlag();
    }
    // Emitted whether or not the library opened, since the ledger and the message were reset
    // either way, and only after the new values are in place.
    emit ledgerChanged();
    emit messageChanged();
    emit healthChanged();
    return opened;
}

bool TeacherStore::hasPreviousSave() const { return !m_healthy && m_disk.hasPreviousSave(); }

bool TeacherStore::restorePreviousSave() {
    if (m_healthy)
        return false;
    QString kept;
    try {
        kept = m_disk.restorePreviousSave();
    } catch (const std::exception& e) {
        setMessage(QStringLiteral("The previous save could not be restored: ") + describe(e));
        return false;
    }
    // On failure the reason openLibrary() put in the status line stays; on success its "reopened"
    // line is replaced by the one below.
    if (!reopen())
        return false;
    setMessage(kept.isEmpty() ? QStringLiteral("Previous save restored.")
                              : QStringLiteral("Previous save restored. The damaged library was kept as %1.")
                                    .arg(QDir::toNativeSeparators(kept)));
    return true;
}

// Clears the flag before the members go, so a holder that can still lock the pointer reads false.
TeacherStore::~TeacherStore() { *m_alive = false; }

TeacherStore& TeacherStore::shared() {
    if (g_installed)
        return *g_installed;
    // Created on the first call made with no store installed, and never deleted, so its destructor
    // does not run during static teardown, when the application object may be gone.
    static TeacherStore* store = new TeacherStore(TeacherDisk(TeacherDisk::defaultRoot()));
    return *store;
}

void TeacherStore::install(TeacherStore* store) { g_installed = store; }

// A failed read leaves the default value, which counts as no pairing. The flag is still marked as
// read and the signal sent, so those waiting in pairingLoaded() carry on.
QCoro::Task<> TeacherStore::loadPairedFlag() {
    const std::weak_ptr<bool> alive = m_alive;
    TeacherClient::Loaded loaded;
    try {
        loaded = co_await TeacherClient::readPairing();
    } catch (const std::exception&) {
    }
    if (alive.expired() || !*alive.lock())
        co_return;
    m_pairingLoaded = true;
    // m_paired may have become true during the wait, when the teacher paired in the meantime. That
    // newer pairing stands, and a refusal of the stored one is then not reported either.
    if (loaded.pairing && !m_paired) {
        m_paired = true;
        emit pairedChanged();
    }
    if (loaded.refused && !m_paired)
        setMessage(kStoredPairingRefused);
    emit pairingFlagRead();
}

QCoro::Task<> TeacherStore::pairingLoaded() {
    // Waits only while the read is outstanding; once it is over the signal may not come again.
    if (!m_pairingLoaded)
        co_await qCoro(this, &TeacherStore::pairingFlagRead);
}

void TeacherStore::setRecording(std::optional<QUuid> lessonID, bool paused) {
    m_recordingID = lessonID;
    m_recordingPaused = paused;
    emit recordingChanged();
}

void TeacherStore::setMessage(std::optional<QString> message) {
    m_message = std::move(message);
    emit messageChanged();
}

// The order is the guarantee: a failed save throws before m_ledger is touched, and listeners of
// ledgerChanged see only a ledger that is on disk.
void TeacherStore::write(TeacherLedger copy) {
    if (!m_healthy)
        throw storeReopen();
    m_disk.save(copy);
    m_ledger = std::move(copy);
    emit ledgerChanged();
}

bool TeacherStore::saveSchedule(const TeacherLocalSchedule& slot) {
    const bool knownStudent = std::any_of(m_ledger.students.begin(), m_ledger.students.end(),
                                          [&](const TeacherStudent& s) { return s.id == slot.studentID; });
    // Both limits are inclusive: 5 and 240 minutes pass, 4 and 241 are refused.
    if (!knownStudent || slot.minutes < 5 || slot.minutes > 240
        || !teachertime::knownZone(slot.timeZoneID)) {
        setMessage(QStringLiteral("Choose a student, valid duration and time zone."));
        return false;
    }
    TeacherLedger copy = m_ledger;
    auto list = copy.localSchedule.value_or(std::vector<TeacherLocalSchedule>{});
    // A slot with a known id is replaced, not duplicated, and moves to the end of the list; a new
    // id is simply appended.
    std::erase_if(list, [&](const TeacherLocalSchedule& s) { return s.id == slot.id; });
    list.push_back(slot);
    copy.localSchedule = std::move(list);
    // Where the system names no zone this computer knows, the zone the teacher typed for this
    // time is the one every screen shows times in, from the library's next publication on.
    const TeacherEnvironment& environment = TeacherEnvironment::current();
    const bool choosesZone = !environment.zone.isValid() && environment.settings;
    const std::optional<QString> chosenBefore =
        choosesZone ? environment.settings->text(TeacherEnvironment::chosenZoneKey) : std::nullopt;
    // Set before the write, because write() emits ledgerChanged and the screens redrawn by it
    // should already find the new zone.
    if (choosesZone)
        environment.settings->setText(TeacherEnvironment::chosenZoneKey, slot.timeZoneID);
    try {
        write(std::move(copy));
    } catch (const std::exception& e) {
        // The schedule was not saved, so the zone chosen with it is taken back too.
        if (choosesZone)
            environment.settings->setText(TeacherEnvironment::chosenZoneKey, chosenBefore.value_or(QString()));
        setMessage(describe(e));
        return false;
    }
    clearMessage();
    return true;
}

void TeacherStore::removeSchedule(const QUuid& id) {
    TeacherLedger copy = m_ledger;
    if (copy.localSchedule)
        std::erase_if(*copy.localSchedule, [&](const TeacherLocalSchedule& s) { return s.id == id; });
    try {
        write(std::move(copy));
    } catch (const std::exception& e) {
        setMessage(describe(e));
    }
}

bool TeacherStore::saveStudent(const TeacherStudent& student) {
    try {
        student.validate();
    } catch (const TeacherError& e) {
        setMessage(e.message());
        return false;
    }
    TeacherLedger copy = m_ledger;
    const auto it = std::find_if(copy.students.begin(), copy.students.end(),
                                 [&](const TeacherStudent& s) { return s.id == student.id; });
    // An existing student is overwritten in place and keeps its position; an unknown id is added
    // at the end.
    if (it != copy.students.end())
        *it = student;
    else
        copy.students.push_back(student);
    // The set keeps each id once: saving the same student twice before a sync leaves one pending
    // entry. It is stored in the same write as the student, so neither can be on disk without the
    // other.
    std::set<QUuid> pending;
    for (const QUuid& id : copy.pendingStudentIDs.value_or(std::vector<QUuid>{}))
        pending.insert(id);
    pending.insert(student.id);
    copy.pendingStudentIDs = std::vector<QUuid>(pending.begin(), pending.end());
    try {
        write(std::move(copy));
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return false;
    }
    clearMessage(); // an earlier refusal no longer holds
    // Tells the paired Mac after this call returns, as a task of its own.
    const std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        this, [this, alive] {
            if (!alive.expired())
                m_work->syncStudents(*this, false);
        },
        Qt::QueuedConnection);
    return true;
}

// Shared end of both pairing routes, which differ in the success line and in whether the roster
// sync is forced. A failure is only noted in the catch and shown after the check that the store
// still exists.
QCoro::Task<> TeacherStore::completePairing(TeacherPairing pairing, QString success, bool forceSync) {
    const std::weak_ptr<bool> alive = m_alive;
    TeacherClient::Kept kept = TeacherClient::Kept::inKeychain;
    std::optional<QString> failure;
    try {
        kept = co_await TeacherClient::savePairing(std::move(pairing));
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    if (alive.expired())
        co_return;
    if (failure) {
        setMessage(failure);
        co_return;
    }
    m_paired = true;
    emit pairedChanged();
    // Without a secret service the pairing works for this run only, and the teacher is told.
    setMessage(kept == TeacherClient::Kept::inKeychain
                   ? success
                   : QStringLiteral("Computer pairing could not be saved securely: no keyring (Secret Service) is "
                                    "running. This pairing lasts until you quit Veltrane."));
    // Lessons that waited for a computer are handed over at once; the roster sync follows from the
    // event loop.
    resumePending();
    QMetaObject::invokeMethod(
        this, [this, alive, forceSync] {
            if (!alive.expired())
                m_work->syncStudents(*this, forceSync);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> TeacherStore::pair(TeacherPairing pairing) {
    co_await completePairing(std::move(pairing),
                             QStringLiteral("Connected to your local teacher computer. Refreshing students…"), true);
}

std::optional<TeacherPairing> TeacherStore::readPairingFile(const QString& filePath) {
    try {
        // A file of 8191 bytes is read; one of 8192 is reported as tooLarge and worded as an
        // invalid pairing file.
        const auto read = common::files::readRegularFile(filePath, 8191);
        if (!read.bytes) {
            if (read.failure == common::files::ReadFailure::tooLarge)
                throw TeacherError::invalid(QStringLiteral("Invalid pairing file."));
            throw common::files::FileError(common::files::describe(read.failure, read.code), read.code);
        }
        TeacherPairing pairing;
        try {
            pairing = TeacherPairing::fromJson(common::json::parse(*read.bytes));
        } catch (const common::DecodingError&) {
            // A damaged or unrelated file: what the teacher chose, not how its text is broken.
            throw TeacherError::invalid(QStringLiteral("This file is not a pairing file."));
        }
        // Well-formed JSON is not enough: the values are checked before the caller gets the
        // record, which nothing has stored yet.
        pairing.validate();
        return pairing;
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return std::nullopt;
    }
}

QCoro::Task<> TeacherStore::pair(QString filePath) {
    std::optional<TeacherPairing> pairing = readPairingFile(filePath);
    if (!pairing)
        co_return;
    co_await pairFromFile(std::move(*pairing));
}

QCoro::Task<> TeacherStore::pairFromFile(TeacherPairing pairing) {
    co_await completePairing(std::move(pairing),
                             QStringLiteral("Paired with your local teacher computer. No cloud processing."), false);
}

void TeacherStore::syncStudents(bool force) { m_work->syncStudents(*this, force); }

void TeacherStore::syncHistory(bool force) { m_work->syncHistory(*this, force); }

void TeacherStore::resumePending() {
    // Iterates over a copy, because a change made by the work replaces m_ledger and would
    // invalidate iterators into it.
    const std::vector<TeacherLesson> lessons = m_ledger.lessons;
    for (const TeacherLesson& lesson : lessons) {
        if (lesson.archivedAt)
            continue;
        // Regeneration is tested first, so a lesson with an unfinished one does not also go to
        // processing. The calls go to m_work directly, which leaves m_asked and the lesson's
        // processing mode untouched.
        if (lesson.regenerationID)
            m_work->regenerateLesson(*this, lesson.id, true);
        else if (lesson.cleanupPending || lesson.state == teacherstate::queued
                 || lesson.state == teacherstate::processing)
            m_work->processLesson(*this, lesson.id);
    }
}

void TeacherStore::processLesson(const QUuid& lessonID) {
    if (m_recordingID == lessonID || m_work->isBusy(lessonID))
        return;
    // The audio file is still being written, so the request is remembered instead of started; the
    // set keeps repeated requests as one.
    if (m_storingAudio.count(lessonID)) {
        m_processAfterStoring.insert(lessonID); // once the recording is stored as AAC
        return;
    }
    const auto lesson = std::find_if(m_ledger.lessons.begin(), m_ledger.lessons.end(),
                                     [&](const TeacherLesson& l) { return l.id == lessonID; });
    const QString choice = TeacherEnvironment::current()
                               .settings->text(QStringLiteral("teacher.processingMode"))
                               .value_or(QStringLiteral("local"));
    // A lesson that has a result keeps the mode it was made with. If the new mode cannot be saved,
    // processing does not start, since it would run with the old choice.
    if (lesson != m_ledger.lessons.end() && !lesson->result && lesson->processingMode != choice) {
        try {
            change(lessonID, [&](TeacherLesson& l) { l.processingMode = choice; });
        } catch (const std::exception& e) {
            setMessage(describe(e));
            return;
        }
    }
    // Noted before the hand-over, so the work can already find the request through takeAsked()
    // during the call.
    m_asked.insert(lessonID);
    m_work->processLesson(*this, lessonID);
}

void TeacherStore::regenerateLesson(const QUuid& lessonID, bool resuming) {
    if (m_work->isBusy(lessonID))
        return;
    m_work->regenerateLesson(*this, lessonID, resuming);
}

void TeacherStore::change(const QUuid& lessonID, const std::function<void(TeacherLesson&)>& edit) {
    const auto find = [&](TeacherLedger& l) {
        return std::find_if(l.lessons.begin(), l.lessons.end(), [&](const TeacherLesson& x) { return x.id == lessonID; });
    };
    const bool present = std::any_of(m_ledger.lessons.begin(), m_ledger.lessons.end(),
                                      [&](const TeacherLesson& x) { return x.id == lessonID; });
    // Checked before the ledger is copied, so the lookup in the copy below is certain to find the
    // lesson.
    if (!present)
        throw TeacherError::invalid(QStringLiteral("Lesson not found."));
    TeacherLedger copy = m_ledger;
    // The edit works on the copy, so an exception thrown inside it leaves the library as it was.
    edit(*find(copy));
    write(std::move(copy));
}
