/*
 * Syncs the student roster and schedule with the paired computer, then runs the history sync. The
 * computer's roster is read, students pending here are uploaded, and the two lists are merged by
 * one rule: an id in pending keeps the copy saved here, the others take the computer's. The ledger
 * is written once, after the uploads, and the ids still pending are saved with it for the next
 * run. The store can change or disappear during a wait, so pairedGone is tested and students are
 * looked up again afterwards.
 */
#include "Veltrane/Teacher/TeacherPairedWork.h"

#include "Veltrane/Teacher/TeacherPairedWorkShared.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QCollator>

using namespace teacherpaired;

namespace {

const QString kRosterFailed = QStringLiteral(
    "Computer unavailable · showing the saved schedule. Your student edits stay saved here and will retry.");

// Natural order of names: letter case ignored, digit runs by value.
void pairedSortByName(std::vector<TeacherStudent>& students) {
    QCollator collator(TeacherEnvironment::current().locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves names that compare equal in their merged order, the computer's
    // students before the pending ones.
    std::stable_sort(students.begin(), students.end(), [&](const TeacherStudent& a, const TeacherStudent& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

} // namespace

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

    std::exception_ptr failed;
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
            // A value that is too long or holds a line break is passed over without an error, and
            // the roster sync continues.
            if (teachertext::count(value) <= 320 && !value.contains(QLatin1Char('\n'))
                && !value.contains(QLatin1Char('\r')))
                settings.setText(QLatin1String(deviceKey), value);
        }
        // Both checks come before the uploads and the ledger write, so a roster that fails them
        // leaves the saved students and schedule alone.
        if (read.students.size() > 1000)
            throw TeacherError::invalid(QStringLiteral("The computer roster is too large."));
        for (const TeacherStudent& s : read.students)
            s.validate();

        for (const QUuid& id : store.m_ledger.pendingStudentIDs.value_or(std::vector<QUuid>{}))
            if (!pending.contains(id))
                pending.append(id);
        // A student the computer does not list is treated as not yet uploaded, not as deleted
        // there, and joins the pending ids.
        for (const TeacherStudent& s : store.m_ledger.students) {
            const bool known = std::any_of(read.students.begin(), read.students.end(),
                                           [&](const TeacherStudent& r) { return r.id == s.id; });
            if (!known && !pending.contains(s.id))
                pending.append(s.id);
        }

        TeacherRoster inHand = std::move(read);
        // At most 64 students go up in one run. With 70 pending, the last 6 stay in pending, are
        // saved with the ledger and wait for a later sync.
        const QList<QUuid> uploads = pending.mid(0, 64);
        for (const QUuid& id : uploads) {
            const auto student = std::find_if(store.m_ledger.students.begin(), store.m_ledger.students.end(),
                                              [&](const TeacherStudent& s) { return s.id == id; });
            if (student == store.m_ledger.students.end()) {
                pending.removeAll(id);
                continue;
            }
            // Copied because the iterator may not survive the wait below. The copy also records
            // what was sent, for the comparison afterwards.
            const TeacherStudent uploaded = *student;
            // Each answer replaces the roster in hand, so the merge uses the one returned by the
            // last upload.
            inHand = co_await client.saveStudent(uploaded);
            if (pairedGone(alive))
                co_return;
            const auto again = std::find_if(store.m_ledger.students.begin(), store.m_ledger.students.end(),
                                            [&](const TeacherStudent& s) { return s.id == id; });
            // An edit made during the upload differs from the copy sent, so its id stays pending.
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
            // Catches ids marked pending during the waits: unless the computer's copy already has
            // the same profile, the local one must win the merge.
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
        // A failure before the write leaves the ledger's pending ids as they were, so the next run
        // starts from them again, including students already uploaded in this one.
        failed = std::current_exception();
    }
    if (pairedGone(alive))
        co_return;
    if (failed) {
        store.m_studentSyncMessage = pairedSyncFailure(failed, kRosterFailed);
        store.m_syncingStudents = false;
        emit store.syncStateChanged();
        co_return;
    }
    // The student flag stays set during the history sync, which reports its own failure in a
    // separate message.
    co_await historySync(store, force);
    if (pairedGone(alive))
        co_return;
    // A calendar warning takes the place of the usual message, even while students are pending.
    if (calendarWarning)
        store.m_studentSyncMessage = *calendarWarning;
    else
        store.m_studentSyncMessage = pending.isEmpty()
            ? QStringLiteral("Students and schedule synced with your computer")
            : QStringLiteral("Student changes saved here; waiting to sync with your computer");
    store.m_syncingStudents = false;
    emit store.syncStateChanged();
}
