/*
 * Presents one student of the session's teacher library to QML and passes the page's actions on to
 * that library. Apart from the student's id it stores nothing: each property looks the student or
 * lesson up in the ledger when read. Signals from the store and the recorder all lead to one
 * changed signal, which makes the view read the properties again. Without a session, or with an id
 * the library does not know, the reads give empty or default values.
 */
#include "Veltrane/Teacher/screens/TeacherStudentLessonsModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherStore.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QLocale>
#include <QUrl>

TeacherStudentLessonsModel::TeacherStudentLessonsModel(QObject* parent) : SessionViewModel(parent) {}

TeacherStore* TeacherStudentLessonsModel::store() const { return session() ? &session()->teacher() : nullptr; }

void TeacherStudentLessonsModel::follow(ZaveSession* session) {
    if (session) {
        TeacherStore* s = &session->teacher();
        watch(s, &TeacherStore::ledgerChanged, &TeacherStudentLessonsModel::changed);
        watch(s, &TeacherStore::messageChanged, &TeacherStudentLessonsModel::changed);
        watch(s, &TeacherStore::recordingChanged, &TeacherStudentLessonsModel::changed);
        watch(s, &TeacherStore::syncStateChanged, &TeacherStudentLessonsModel::changed);
        // canRecord asks the recorder whether it is busy, so its changes must refresh the page
        // too.
        watch(session->recorder(), &SessionRecorder::changed, &TeacherStudentLessonsModel::changed);
    }
    // Sent for a null session as well, so that the view drops what it showed from the previous
    // one.
    emit changed();
}

void TeacherStudentLessonsModel::setStudentID(const QString& id) {
    if (id == m_studentID)
        return;
    m_studentID = id;
    emit studentIDChanged();
    // The other properties depend on the id but notify through changed, so both signals are
    // needed.
    emit changed();
}

// The pointer reaches into the ledger's own list, so callers look the student up again for each
// read and do not keep it.
const TeacherStudent* TeacherStudentLessonsModel::student() const {
    if (!store())
        return nullptr;
    // Text that does not parse becomes the null id, which the loop refuses to match even if a
    // record carried one.
    const QUuid id = common::uuids::parse(m_studentID).value_or(QUuid());
    for (const TeacherStudent& s : store()->ledger().students)
        if (!id.isNull() && s.id == id)
            return &s;
    return nullptr;
}

// The store knows just the recording lesson's id; the student comes from the ledger lesson with
// that id. The result is absent when nothing records or the ledger has no such lesson.
std::optional<QUuid> TeacherStudentLessonsModel::recordingStudent() const {
    if (!store() || !store()->recordingID())
        return std::nullopt;
    for (const TeacherLesson& l : store()->ledger().lessons)
        if (l.id == *store()->recordingID())
            return l.student.id;
    return std::nullopt;
}

bool TeacherStudentLessonsModel::present() const { return student() != nullptr; }
QString TeacherStudentLessonsModel::title() const { return student() ? student()->name : QStringLiteral("Student"); }
QString TeacherStudentLessonsModel::email() const { return student() ? student()->email : QString(); }
QString TeacherStudentLessonsModel::instrument() const { return student() ? student()->instrument : QString(); }
QString TeacherStudentLessonsModel::goals() const { return student() ? student()->humanGoals() : QString(); }

bool TeacherStudentLessonsModel::recordingHere() const {
    const auto who = recordingStudent();
    // Two absent values must not count as a match, hence the tests before the comparison.
    return who && student() && *who == student()->id;
}

bool TeacherStudentLessonsModel::recordingPaused() const { return store() && store()->recordingPaused(); }

QString TeacherStudentLessonsModel::recordingLabel() const {
    return recordingPaused() ? QStringLiteral("Recording paused — microphone interrupted")
                             : QStringLiteral("Recording this lesson…");
}

bool TeacherStudentLessonsModel::canRecord() const {
    // One lesson is recorded at a time, whichever student it belongs to.
    if (!store() || store()->recordingID())
        return false;
    // A take in progress holds the microphone; one that saved or failed does not.
    return !(session()->recorder() && session()->recorder()->isBusy());
}

QVariantList TeacherStudentLessonsModel::recordingMaterials() const {
    QVariantList out;
    // After this test the store, its recording id and the matching lesson are known to exist, so
    // the loop may dereference the id.
    if (!recordingHere())
        return out;
    for (const TeacherLesson& l : store()->ledger().lessons)
        if (l.id == *store()->recordingID())
            return teacherscreen::materialValues(l.materials);
    return out;
}

// This gives the id of whatever lesson is recording, without the test for this student that
// recordingMaterials makes.
QString TeacherStudentLessonsModel::recordingID() const {
    return store() && store()->recordingID() ? common::uuids::upper(*store()->recordingID()) : QString();
}

QObject* TeacherStudentLessonsModel::storeObject() const { return store(); }

bool TeacherStudentLessonsModel::hasMessage() const { return store() && store()->message().has_value(); }
QString TeacherStudentLessonsModel::message() const { return store() ? store()->messageText() : QString(); }
QString TeacherStudentLessonsModel::historySyncMessage() const {
    return store() ? store()->historySyncMessage() : QString();
}
bool TeacherStudentLessonsModel::syncingHistory() const { return store() && store()->syncingHistory(); }

QString TeacherStudentLessonsModel::stateLabel(const QString& state) {
    // A state name's words are joined in camel case: "transcriptionFailed" reads "Transcription failed".
    QString label;
    for (const QChar c : state) {
        // The space goes in before a capital unless the label is still empty, so "Ready" gets no
        // leading space. Each capital in a run is split off: "syncOK" reads "Sync o k".
        if (c.isUpper() && !label.isEmpty())
            label += QLatin1Char(' ');
        label += label.isEmpty() ? c.toUpper() : c.toLower();
    }
    return label;
}

QVariantList TeacherStudentLessonsModel::lessons() const {
    QVariantList out;
    const TeacherStudent* s = student();
    if (!s)
        return out;
    const QLocale locale;
    for (const TeacherLesson& l : store()->ledger().lessons) {
        // An archive time marks a deleted lesson; deletedLessons applies the opposite test, so
        // each lesson of the student is in exactly one of the two lists.
        if (l.student.id != s->id || l.archivedAt)
            continue;
        // The moment is converted to the environment's shown zone before it is split into date and
        // time, since the calendar day can differ between zones.
        const QDateTime when = l.createdAt.toDateTime().toTimeZone(TeacherEnvironment::current().shownZone());
        // A stored result decides the label whatever the state says; the state name is shown just
        // for lessons without one.
        out.push_back(QVariantMap{
            {QStringLiteral("id"), common::uuids::upper(l.id)},
            {QStringLiteral("date"), locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
                                         + locale.toString(when.time(), QLocale::ShortFormat)},
            {QStringLiteral("label"), l.result ? QStringLiteral("Wrap-up & email draft saved") : stateLabel(l.state)},
            {QStringLiteral("message"), l.message.value_or(QString())}});
    }
    return out;
}

QVariantList TeacherStudentLessonsModel::deletedLessons() const {
    QVariantList out;
    const TeacherStudent* s = student();
    if (!s)
        return out;
    const QLocale locale;
    for (const TeacherLesson& l : store()->ledger().lessons) {
        if (l.student.id != s->id || !l.archivedAt)
            continue;
        const QDateTime when = l.createdAt.toDateTime().toTimeZone(TeacherEnvironment::current().shownZone());
        out.push_back(QVariantMap{
            {QStringLiteral("id"), common::uuids::upper(l.id)},
            {QStringLiteral("date"), locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
                                         + locale.toString(when.time(), QLocale::ShortFormat)}});
    }
    return out;
}

void TeacherStudentLessonsModel::record() {
    const TeacherStudent* s = student();
    // Checked here as well as in the view, because the student may have gone or a recording begun
    // since the button was drawn.
    if (!s || !canRecord())
        return;
    // Playback is stopped before the recording starts, so that it does not sound into the lesson.
    session()->stop();
    store()->startRecording(*s);
}

void TeacherStudentLessonsModel::resume() {
    if (store())
        store()->resumeLessonRecording();
}

void TeacherStudentLessonsModel::finish() {
    if (store())
        store()->finishRecording(true);
}

void TeacherStudentLessonsModel::importRecording(const QString& url) {
    const TeacherStudent* s = student();
    if (!s || url.isEmpty())
        return;
    const QUrl parsed(url);
    store()->importAudio(parsed.isLocalFile() ? parsed.toLocalFile() : url, *s);
}

void TeacherStudentLessonsModel::reportChooserError(const QString& description) {
    if (store())
        store()->report(description);
}

void TeacherStudentLessonsModel::deleteLesson(const QString& lessonID) {
    // Deleting archives the lesson under its id, which lets restoreLesson bring it back through
    // the same call with true. Text that is not an id does nothing.
    if (const auto id = common::uuids::parse(lessonID); id && store())
        store()->archiveLesson(*id, false);
}

void TeacherStudentLessonsModel::restoreLesson(const QString& lessonID) {
    if (const auto id = common::uuids::parse(lessonID); id && store())
        store()->archiveLesson(*id, true);
}

void TeacherStudentLessonsModel::syncHistory() {
    if (store())
        store()->syncHistory(true);
}
