/*
 * Drives the teacher workspace: the student list, the upcoming lessons by day, the teacher mode
 * switch, library recovery and pairing with a computer. follow wires the session's store to this
 * model's signals and starts the schedule computation, which runs on a worker thread and delivers
 * m_upcoming back to the model's thread. days then joins those lessons with the students of the
 * current ledger. Teacher name and sender live in the environment's settings, not in the store. A
 * pairing that would replace a working one waits in m_pendingPairing until it is confirmed or
 * cancelled.
 */
#include "Veltrane/Teacher/screens/TeacherWorkspaceModel.h"

#include "Common/Clock.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherStore.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// These keys address values already saved on disk or by other code; under a changed key the saved
// name and sender would no longer be found.
const QString kNameKey = QStringLiteral("teacher.displayName");
const QString kSenderKey = QStringLiteral("teacher.preferredSender");
const QString kSetupMissing = QStringLiteral(
    "This copy is missing Local AI setup. Build or install the complete Veltrane, with veltrane-teacher-setup beside the app.");
const QString kSetupRefused = QStringLiteral("Local AI setup could not open. Reopen Veltrane and try again.");

// The environment must have its settings in place before this is called, as the pointer is not
// tested.
TeacherSettings& settings() { return *TeacherEnvironment::current().settings; }

// Beats until called off; a beat that finds its model gone ends the loop.
QCoro::Task<> beat(QPointer<TeacherWorkspaceModel> model, std::shared_ptr<common::SleepCancel> cancel) {
    // Both parameters are taken by value, so the coroutine keeps its own guarded pointer and its
    // own share of the cancel token while suspended.
    for (;;) {
        const bool passed = co_await common::Clock::shared().sleepUnless(TeacherWorkspaceModel::refreshInterval, cancel);
        // The model may have been destroyed during the sleep, so it is tested after each wait and
        // before the signal.
        if (!passed || !model)
            co_return;
        emit model->refreshDue();
    }
}

} // namespace

TeacherWorkspaceModel::TeacherWorkspaceModel(QObject* parent) : SessionViewModel(parent) {
    // The switch follows every change of the setting, wherever it was made.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &TeacherWorkspaceModel::modeChanged);
}

TeacherWorkspaceModel::~TeacherWorkspaceModel() {
    // Cancelling wakes the loop at once; otherwise it would sleep out its interval before finding
    // the model gone.
    if (m_refreshing)
        m_refreshing->cancel();
}

void TeacherWorkspaceModel::setRefreshing(bool on) {
    if (on == refreshing())
        return;
    if (on) {
        // Each start gets a new token, so a loop that was called off cannot be revived by
        // switching refreshing on again.
        m_refreshing = std::make_shared<common::SleepCancel>();
        beat(this, m_refreshing);
    } else {
        // The member is emptied before the cancel, so anything the cancel sets off already sees
        // refreshing as stopped.
        std::exchange(m_refreshing, {})->cancel();
    }
    emit refreshingChanged();
}

TeacherStore* TeacherWorkspaceModel::store() const { return session() ? &session()->teacher() : nullptr; }

void TeacherWorkspaceModel::follow(ZaveSession* session) {
    if (session) {
        TeacherStore* s = &session->teacher();
        // A ledger change has two effects: the schedule is computed anew in the background, and
        // the plain library properties are read again at once.
        watch(s, &TeacherStore::ledgerChanged, &TeacherWorkspaceModel::recompute);
        watch(s, &TeacherStore::ledgerChanged, &TeacherWorkspaceModel::libraryChanged);
        watch(s, &TeacherStore::messageChanged, &TeacherWorkspaceModel::messageChanged);
        watch(s, &TeacherStore::healthChanged, &TeacherWorkspaceModel::libraryChanged);
        watch(s, &TeacherStore::healthChanged, &TeacherWorkspaceModel::syncChanged);
        watch(s, &TeacherStore::healthChanged, &TeacherWorkspaceModel::pairedChanged);
        watch(s, &TeacherStore::syncStateChanged, &TeacherWorkspaceModel::syncChanged);
        // A roster sync may take over the name and sender from the computer's preferences.
        watch(s, &TeacherStore::syncStateChanged, &TeacherWorkspaceModel::settingsChanged);
        watch(s, &TeacherStore::pairedChanged, &TeacherWorkspaceModel::pairedChanged);
        watch(s, &TeacherStore::recordingChanged, &TeacherWorkspaceModel::libraryChanged);
        // modeLocked depends on the recording, so the switch must be told when one starts or ends.
        watch(s, &TeacherStore::recordingChanged, &TeacherWorkspaceModel::modeChanged);
    }
    // The former session's lessons are cleared at once; the new ones arrive later from the worker,
    // and until then the view shows an empty schedule.
    m_upcoming.clear();
    recompute();
    emit libraryChanged();
    emit messageChanged();
    emit syncChanged();
    emit pairedChanged();
    emit upcomingChanged();
    emit modeChanged();
}

bool TeacherWorkspaceModel::teacherMode() const { return TeacherExperience::teacherMode(); }

void TeacherWorkspaceModel::setTeacherMode(bool on) {
    // Only the setting changes: no teacher data is touched.
    if (on == teacherMode() || modeLocked())
        return;
    TeacherExperience::setTeacherMode(on);
}

bool TeacherWorkspaceModel::modeLocked() const { return store() && store()->recordingID().has_value(); }

QString TeacherWorkspaceModel::modeCaption() const { return TeacherExperience::modeCaption(teacherMode()); }

QString TeacherWorkspaceModel::title() const { return QStringLiteral("Students & Lessons"); }

QVariantList TeacherWorkspaceModel::students() const {
    const TeacherStore* library = store();
    if (!library)
        return {};
    const std::vector<TeacherStudent>& students = library->ledger().students;
    const auto& from = m_students.from;
    // The list is rebuilt just when the store, an id, a name or the order changed; a new e-mail
    // alone gives back the stored list. The sizes are compared first because std::equal takes its
    // length from the first range and would read past a shorter second one.
    const bool same = m_students.store == library && from.size() == students.size()
        && std::equal(from.begin(), from.end(), students.begin(),
                      [](const auto& read, const TeacherStudent& s) { return read.first == s.id && read.second == s.name; });
    if (same)
        return m_students.list;
    StudentsRead read{library, {}, {}};
    for (const TeacherStudent& s : students) {
        // The id and name pairs are what the next call compares against, so a field added to the
        // rows below must be added here and to the comparison too.
        read.from.emplace_back(s.id, s.name);
        read.list.push_back(QVariantMap{{QStringLiteral("id"), common::uuids::upper(s.id)}, {QStringLiteral("name"), s.name}});
    }
    m_students = std::move(read);
    return m_students.list;
}

int TeacherWorkspaceModel::studentCount() const { return store() ? int(store()->ledger().students.size()) : 0; }
bool TeacherWorkspaceModel::hasMessage() const { return store() && store()->message().has_value(); }
QString TeacherWorkspaceModel::message() const { return store() ? store()->messageText() : QString(); }
QString TeacherWorkspaceModel::studentSyncMessage() const {
    // A library that did not open saves nothing; its notice says what to do instead.
    return store() && store()->healthy() ? store()->studentSyncMessage() : QString();
}

// Having no session counts as open, so the view does not show a library failure before there is a
// library.
bool TeacherWorkspaceModel::libraryOpen() const { return !store() || store()->healthy(); }

QString TeacherWorkspaceModel::libraryLocation() const {
    return store() ? QDir::toNativeSeparators(store()->disk().libraryPath()) : QString();
}

bool TeacherWorkspaceModel::hasPreviousSave() const { return store() && store()->hasPreviousSave(); }

void TeacherWorkspaceModel::clearStatus() {
    if (store())
        store()->clearMessage();
}

void TeacherWorkspaceModel::reopenLibrary() {
    if (store())
        store()->reopen();
}

void TeacherWorkspaceModel::restorePreviousSave() {
    if (store())
        store()->restorePreviousSave();
}

void TeacherWorkspaceModel::showLibraryFolder() {
    // When the desktop cannot open the folder, the message names the library file so that it can
    // still be found by hand.
    if (store() && !QDesktopServices::openUrl(QUrl::fromLocalFile(store()->disk().root())))
        store()->report(QStringLiteral("The folder could not be opened. The library file is at ") + libraryLocation());
}
bool TeacherWorkspaceModel::syncingStudents() const { return store() && store()->syncingStudents(); }
bool TeacherWorkspaceModel::paired() const { return store() && store()->paired(); }

QString TeacherWorkspaceModel::verifiedThrough() const {
    // The date is optional in the ledger; without it there is nothing to claim and the text stays
    // empty.
    if (!store() || !store()->ledger().scheduleThrough)
        return {};
    const TeacherLedger& ledger = store()->ledger();
    return QStringLiteral("Calendar dates verified through ") + *ledger.scheduleThrough + QStringLiteral(" · ")
           + QString::fromUtf8(ledger.teachingTimeZone().id());
}

QString TeacherWorkspaceModel::connectionLabel() const {
    return paired() ? QStringLiteral("Paired computer (optional)")
                    : QStringLiteral("Local computer connection (optional)");
}

QString TeacherWorkspaceModel::teacherName() const { return settings().text(kNameKey).value_or(QString()); }

void TeacherWorkspaceModel::setTeacherName(const QString& name) {
    // An unchanged name returns early, which also stops a bound text field from setting off a
    // round of signals.
    if (name == teacherName())
        return;
    settings().setText(kNameKey, name);
    emit settingsChanged();
}

QString TeacherWorkspaceModel::preferredSender() const { return settings().text(kSenderKey).value_or(QString()); }

void TeacherWorkspaceModel::setPreferredSender(const QString& sender) {
    if (sender == preferredSender())
        return;
    settings().setText(kSenderKey, sender);
    emit settingsChanged();
}

QString TeacherWorkspaceModel::emptyScheduleText() const {
    return paired() ? QStringLiteral("No lesson dates are linked yet. Your students and saved lesson notes remain "
                                     "available below.")
                    : QStringLiteral("Add lesson times in Schedule & Calendar. No computer is needed.");
}

QVariantList TeacherWorkspaceModel::materials() const {
    return store() ? teacherscreen::materialValues(store()->currentMaterials()) : QVariantList();
}

QString TeacherWorkspaceModel::recordingID() const {
    return store() && store()->recordingID() ? common::uuids::upper(*store()->recordingID()) : QString();
}

QObject* TeacherWorkspaceModel::storeObject() const { return store(); }

void TeacherWorkspaceModel::recompute() {
    // A newer library replaces the computation under way: its result is dropped on arrival.
    const quint64 computation = ++m_computation;
    // The number was raised before this return, so a computation still running is outdated even
    // when no new one starts.
    if (!store() || !m_followsSchedule)
        return;
    auto* watcher = new QFutureWatcher<std::vector<TeacherScheduleOccurrence>>(this);
    // Connected before setFuture, so that a job finishing quickly cannot finish unheard.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, computation] {
        // The watcher is still sending its signal here, so it is deleted later, from the event
        // loop; this comes before the return so that outdated watchers go as well.
        watcher->deleteLater();
        // If two ledger changes start computations 4 and 5, number 4 finds m_computation at 5 and
        // leaves the schedule alone, in whichever order they finish.
        if (computation != m_computation)
            return;
        m_upcoming = watcher->result();
        emit upcomingChanged();
    });
    // The ledger and the time are copied into the job on the calling thread, so the worker does
    // not touch the store while it may be changing.
    watcher->setFuture(QtConcurrent::run([ledger = store()->ledger(), now = common::Clock::shared().now()] {
        return upcoming(ledger, now);
    }));
}

std::vector<TeacherScheduleOccurrence> TeacherWorkspaceModel::upcoming(const TeacherLedger& ledger, const QDateTime& now) {
    const QTimeZone zone = ledger.teachingTimeZone();
    // The cut is midnight today in the teaching zone, not the present moment: at 15:00 a lesson
    // that began at 09:00 today is kept, while yesterday's 18:00 lesson is dropped.
    const QDateTime dayStart = QDateTime(now.toTimeZone(zone).date(), QTime(0, 0), zone);
    std::vector<std::pair<QDateTime, TeacherScheduleOccurrence>> kept;
    for (TeacherScheduleOccurrence& lesson : ledger.allSchedule(now)) {
        const auto start = teachertime::parse(lesson.startsAt);
        // A lesson whose start cannot be read has no place in the order and is left out.
        if (start && *start >= dayStart)
            kept.emplace_back(*start, std::move(lesson));
    }
    // Sorting compares the parsed moments rather than their text, and lessons with the same start
    // keep the order the ledger gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TeacherScheduleOccurrence> out;
    out.reserve(kept.size());
    for (auto& [start, lesson] : kept)
        out.push_back(std::move(lesson));
    return out;
}

QStringList TeacherWorkspaceModel::scheduleDays(const std::vector<TeacherScheduleOccurrence>& lessons) {
    QStringList keys;
    for (const auto& lesson : lessons) {
        // The first ten characters are the date as written: "2025-03-04T15:00:00" gives
        // "2025-03-04". No zone conversion takes place here.
        const QString key = lesson.startsAt.left(10);
        if (!keys.contains(key))
            keys << key;
    }
    // Keys of the form yyyy-MM-dd sort by date when sorted as text.
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString TeacherWorkspaceModel::scheduleHeading(const QString& key, const QTimeZone&) {
    // The locale is fixed so that the day and month names match the English wording of the screen
    // on any computer.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate date = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    // A key that is not a date is shown as it is, so its lessons still appear under some heading.
    // A valid "2025-03-04" reads "Tuesday, March 4".
    if (!date.isValid())
        return key;
    return english.toString(date, QStringLiteral("dddd, MMMM d"));
}

QString TeacherWorkspaceModel::slotTime(const TeacherScheduleOccurrence& lesson, const QTimeZone& zone) {
    const auto start = teachertime::parse(lesson.startsAt);
    const auto end = teachertime::parse(lesson.endsAt);
    // Both ends must be readable; a single bad one replaces the whole range with this notice.
    if (!start || !end)
        return QStringLiteral("Time needs review");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto time = [&](const QDateTime& t) { return english.toString(t.toTimeZone(zone).time(), QStringLiteral("h:mm AP")); };
    // Each end is converted to the given zone, so a lesson from 15:00 to 15:45 there reads 3:00
    // PM–3:45 PM, with an en dash.
    return time(*start) + QChar(0x2013) + time(*end);
}

QVariantList TeacherWorkspaceModel::days() const {
    QVariantList out;
    if (!store())
        return out;
    const TeacherLedger& ledger = store()->ledger();
    const QTimeZone zone = ledger.teachingTimeZone();
    for (const QString& key : scheduleDays(m_upcoming)) {
        QVariantList rows;
        for (const auto& lesson : m_upcoming) {
            // The key is the start of the same text it was cut from, so each lesson falls under
            // exactly one day and rows keep the time order of m_upcoming.
            if (!lesson.startsAt.startsWith(key))
                continue;
            const auto student = std::find_if(ledger.students.begin(), ledger.students.end(),
                                              [&](const TeacherStudent& s) { return s.id == lesson.studentID; });
            // m_upcoming was computed from an earlier copy of the ledger, so a student may have
            // been removed since; such a lesson gets no row.
            if (student == ledger.students.end())
                continue;
            rows.push_back(QVariantMap{{QStringLiteral("id"), common::uuids::upper(lesson.id)},
                                       {QStringLiteral("studentID"), common::uuids::upper(student->id)},
                                       {QStringLiteral("name"), student->name},
                                       {QStringLiteral("instrument"), student->instrument},
                                       {QStringLiteral("time"), slotTime(lesson, zone)}});
        }
        out.push_back(QVariantMap{{QStringLiteral("key"), key},
                                  {QStringLiteral("heading"), scheduleHeading(key, zone)},
                                  {QStringLiteral("rows"), rows}});
    }
    return out;
}

void TeacherWorkspaceModel::syncRoster() {
    if (store())
        store()->syncStudents(true);
}

void TeacherWorkspaceModel::refresh() {
    if (!store())
        return;
    // The roster sync passes false here, whereas syncRoster, the explicit request, passes true.
    store()->syncStudents(false);
    store()->resumePending();
}

QString TeacherWorkspaceModel::setupFolder() {
    // An override, when set, takes the place of the program's own folder.
    return setupFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : setupFolderOverride;
}

void TeacherWorkspaceModel::openMacSetup() {
    if (!store())
        return;
    // Only the companion built beside this program, started directly: no shell, no search path.
    const QFileInfo setup(QDir(setupFolder()).filePath(QStringLiteral("veltrane-teacher-setup")));
    // Tested before the start so that an absent program and one that fails to launch get different
    // messages.
    if (!setup.isFile() || !setup.isExecutable()) {
        store()->report(kSetupMissing);
        return;
    }
    // The program gets no arguments, runs in its own folder and, being detached, goes on after
    // this application closes.
    if (!QProcess::startDetached(setup.absoluteFilePath(), {}, setup.absolutePath()))
        store()->report(kSetupRefused);
}

void TeacherWorkspaceModel::importPairingFile(const QString& url) {
    if (!store() || url.isEmpty())
        return;
    const QUrl parsed(url);
    // The chooser may give a file URL or a plain path; the store expects a path. No pairing in
    // return ends the import without a further message from here.
    std::optional<TeacherPairing> pairing = store()->readPairingFile(parsed.isLocalFile() ? parsed.toLocalFile() : url);
    if (!pairing)
        return;
    // As a pairing link does, a file that would replace a working pairing asks first.
    if (store()->paired()) {
        // The file has been read but nothing is paired yet. Choosing another file before answering
        // replaces the one that waits.
        m_pendingPairing = std::move(pairing);
        emit pendingPairingChanged();
        return;
    }
    store()->pairFromFile(std::move(*pairing));
}

QString TeacherWorkspaceModel::pendingPairingText() const {
    if (!m_pendingPairing)
        return {};
    // The address and certificate are shown so that the teacher can compare them with the intended
    // computer before agreeing.
    return m_pendingPairing->endpoint + QStringLiteral("\nCertificate ") + m_pendingPairing->certificateSHA256
        + QStringLiteral("\nThis replaces the teacher computer this device is connected to now.");
}

void TeacherWorkspaceModel::confirmPairing() {
    if (!m_pendingPairing || !store())
        return;
    // The pairing is taken out and the pending slot cleared before the signal and the pairing
    // call, so the question is already gone when the view reads it again and a second confirmation
    // finds nothing to do.
    TeacherPairing pairing = std::move(*m_pendingPairing);
    m_pendingPairing.reset();
    emit pendingPairingChanged();
    store()->pairFromFile(std::move(pairing));
}

void TeacherWorkspaceModel::cancelPairing() {
    if (!m_pendingPairing)
        return;
    // Dropping the waiting pairing leaves the existing one as it was, since the store was not told
    // of the new one.
    m_pendingPairing.reset();
    emit pendingPairingChanged();
}

void TeacherWorkspaceModel::reportChooserError(const QString& description) {
    if (store())
        store()->report(description);
}
