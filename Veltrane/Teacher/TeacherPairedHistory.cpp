/*
 * Brings the lesson history kept on the paired computer into the store's ledger and disk. Archive
 * decisions still pending here are sent first; then the history is read page by page, and entries
 * whose revision differs from the local one are fetched in full, checked, saved and merged one at
 * a time. The store's m_syncingHistory flag keeps two runs from overlapping, and studentSync
 * awaits this same coroutine after its own work. A failure is caught and turned into the store's
 * history message, so entries written before it stay.
 */
#include "Veltrane/Teacher/TeacherPairedWork.h"

#include "Veltrane/Teacher/TeacherPairedWorkShared.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QFileInfo>
#include <QUrl>

using namespace teacherpaired;

namespace {

const QString kHistoryFailed =
    QStringLiteral("History refresh could not finish. Saved lessons and draft edits are retained. Check your "
                   "computer connection and setup update, then refresh.");

} // namespace

// ---- history ----

QCoro::Task<> TeacherPairedWork::historySync(TeacherStore& store, bool force) {
    // Keeps this object alive while the coroutine is suspended. The store is only a reference and
    // may be gone by the time it resumes, so alive is tested after each wait before the store is
    // touched again.
    const auto self = shared_from_this();
    const std::weak_ptr<bool> alive = store.m_alive;
    if (store.m_syncingHistory)
        co_return;
    const std::optional<TeacherPairing> pairing = co_await TeacherClient::loadPairing();
    // The flag is tested again because another sync may have started while the pairing was
    // loading. Nothing suspends between this test and setting the flag.
    if (pairedGone(alive) || !pairing || store.m_syncingHistory)
        co_return;
    store.m_syncingHistory = true;
    emit store.syncStateChanged();

    std::exception_ptr failed;
    try {
        TeacherClient client(*pairing);

        // Archive and restore decisions made here go first.
        const std::vector<TeacherLesson> snapshot = store.m_ledger.lessons;
        // Walks a copy, since the ledger's own list may change during the waits.
        for (const TeacherLesson& lesson : snapshot) {
            if (!lesson.result || !lesson.pendingArchiveOperation || isBusy(lesson.id))
                continue;
            const QUuid operation = *lesson.pendingArchiveOperation;
            co_await client.archiveHistory(lesson, operation);
            if (pairedGone(alive))
                co_return;
            // A newer archive decision taken during the request carries a different operation, so
            // only the one just sent is cleared.
            const TeacherLesson* now = pairedFind(store.m_ledger, lesson.id);
            if (now && now->pendingArchiveOperation == operation)
                store.change(lesson.id, [](TeacherLesson& l) { l.pendingArchiveOperation.reset(); });
        }

        // A forced sync passes no starting mark, even when an earlier run saved one.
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
                // A lesson in use here is left alone. The sync mark then stays where it was, so
                // the next run asks from the same point again.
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
                // A throw from these checks ends the whole refresh: entries already written stay,
                // and the sync mark does not move.
                entry.student.validate();
                for (const TeacherMaterial& m : entry.result->materials) {
                    const QUrl url(m.url, QUrl::StrictMode);
                    if (!url.isValid())
                        throw TeacherError::invalid(QStringLiteral("A saved lesson link needs review."));
                    if (ZaveSharedLesson::readLink(m.url).id != m.id)
                        throw TeacherError::invalid(QStringLiteral("A saved lesson link needs review."));
                }
                const std::optional<TeacherLesson> previous = pairedCopy(store.m_ledger, entry.id);
                // Changes are prepared on a copy, so a failed commit leaves the ledger in memory
                // as it was.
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
            // The cursor must grow with each page, or the loop might never end: after 40, a next
            // cursor of 40 is refused.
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
        failed = std::current_exception();
    }
    // Reached after success and failure alike. The flag is cleared below in both cases; left set,
    // it would make later syncs return at once.
    if (pairedGone(alive))
        co_return;
    store.m_historySyncMessage =
        failed ? pairedSyncFailure(failed, kHistoryFailed)
               : QStringLiteral("Lesson history synced with your computer. Saved notes are available offline.");
    store.m_syncingHistory = false;
    emit store.syncStateChanged();
}
