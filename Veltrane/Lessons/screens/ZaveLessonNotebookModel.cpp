/*
 * Builds the notebook's rows afresh on each call from the session's drafts and kept lessons and
 * from a teacher store, and passes the user's actions back to the session by id. A draft and its
 * kept lesson share one id, which is how the two lists are joined. Teacher lessons are read only
 * in teacher mode, from the store set on this model or else the shared one. Change signals from
 * these sources are passed on as the model's own.
 */
#include "Veltrane/Lessons/screens/ZaveLessonNotebookModel.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QLocale>
#include <QVariantMap>

#include <algorithm>

namespace {

// Returns the first match or null. The pointer leads into the caller's vector, so it must not
// outlive a change to that vector.
const KeptLessonWrapUp* keptOf(const std::vector<KeptLessonWrapUp>& kept, const QUuid& id) {
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) { return k.id == id; });
    return found == kept.end() ? nullptr : &*found;
}

} // namespace

ZaveLessonNotebookModel::ZaveLessonNotebookModel(QObject* parent) : SessionViewModel(parent) {
    // The teacher's lesson history comes and goes with teacher mode, switched on other screens.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZaveLessonNotebookModel::changed);
}

void ZaveLessonNotebookModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::lessonDraftsChanged, this, &ZaveLessonNotebookModel::changed);
        connect(s, &ZaveSession::keptLessonsChanged, this, &ZaveLessonNotebookModel::changed);
        // entriesChanged follows the two lesson lists alone; the loading, storage and recorder
        // signals below send only changed.
        connect(s, &ZaveSession::lessonDraftsChanged, this, &ZaveLessonNotebookModel::entriesChanged);
        connect(s, &ZaveSession::keptLessonsChanged, this, &ZaveLessonNotebookModel::entriesChanged);
        // Loading, storage and the recorder are followed because canDelete() depends on all three.
        connect(s, &ZaveSession::didLoadChanged, this, &ZaveLessonNotebookModel::changed);
        connect(s, &ZaveSession::storageStateChanged, this, &ZaveLessonNotebookModel::changed);
        watch(s->recorder(), &SessionRecorder::changed, &ZaveLessonNotebookModel::changed);
    }
    // Both signals go out for a null session too, so that views drop the rows of the session
    // before it.
    emit changed();
    emit entriesChanged();
}

QString ZaveLessonNotebookModel::displayTitle(const QString& title) {
    const QString trimmed = common::text::trimmed(title);
    return trimmed.isEmpty() ? QStringLiteral("Lesson Wrap-up") : trimmed;
}

QVariantList ZaveLessonNotebookModel::entries() const {
    QVariantList rows;
    if (!session())
        return rows;
    const auto& drafts = session()->lessonDrafts();
    const auto& kept = session()->keptLessons();
    // Walked from the back, so the draft last in the list becomes the first row.
    for (auto it = drafts.rbegin(); it != drafts.rend(); ++it) {
        // A kept lesson adds no row of its own here; it only changes the wording on its draft's
        // row.
        const bool isKept = keptOf(kept, it->id) != nullptr;
        rows << QVariantMap{
            {QStringLiteral("entryID"), common::uuids::upper(it->id)},
            {QStringLiteral("title"), displayTitle(it->title)},
            {QStringLiteral("detail"), isKept ? QStringLiteral("Saved entry") : QStringLiteral("Draft")},
            {QStringLiteral("recap"), common::text::trimmed(it->recap).isEmpty() ? QString() : it->recap},
            {QStringLiteral("deleteLabel"), isKept ? QStringLiteral("Delete entry") : QStringLiteral("Delete draft")},
        };
    }
    return rows;
}

QVariantList ZaveLessonNotebookModel::notes() const {
    QVariantList rows;
    if (!session())
        return rows;
    const auto& kept = session()->keptLessons();
    for (const LessonWrapUpDraft& draft : session()->lessonDrafts()) {
        // The first kept lesson of the draft's id whose notes are there and not empty.
        const auto withNotes = std::find_if(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) {
            return k.id == draft.id && k.notes && !k.notes->isEmpty();
        });
        // A draft whose own notes are empty still gets a row while a kept lesson of its id has
        // some.
        if (draft.notes.isEmpty() && withNotes == kept.end())
            continue;
        // The "Previously saved notes" of the draft's kept lesson (its first of that id).
        const KeptLessonWrapUp* own = keptOf(kept, draft.id);
        // The same text is not shown twice: kept notes "scales" beside the draft's "scales" leave
        // previousNotes empty, but once the draft reads "scales, slowly" both appear.
        const bool showsPrevious = own && own->notes && !own->notes->isEmpty() && *own->notes != draft.notes;
        rows << QVariantMap{
            {QStringLiteral("id"), common::uuids::upper(draft.id)},
            {QStringLiteral("title"), displayTitle(draft.title)},
            {QStringLiteral("notes"), draft.notes},
            {QStringLiteral("previousNotes"), showsPrevious ? *own->notes : QString()},
        };
    }
    return rows;
}

QVariantList ZaveLessonNotebookModel::nextSteps() const {
    QVariantList rows;
    if (!session())
        return rows;
    for (const KeptLessonWrapUp& k : session()->keptLessons()) {
        // A lesson without tasks gives no row, while finished tasks stay listed, marked by isDone.
        if (k.tasks.empty())
            continue;
        QVariantList tasks;
        for (const LessonTaskDraft& t : k.tasks)
            tasks << QVariantMap{{QStringLiteral("taskID"), common::uuids::upper(t.id)},
                                 {QStringLiteral("text"), t.text},
                                 {QStringLiteral("isDone"), t.isDone}};
        rows << QVariantMap{{QStringLiteral("id"), common::uuids::upper(k.id)},
                            {QStringLiteral("title"), k.title},
                            {QStringLiteral("tasks"), tasks}};
    }
    return rows;
}

bool ZaveLessonNotebookModel::canDelete() const {
    ZaveSession* s = session();
    // The null test has to come first, as the other conditions go through the session.
    return s && !s->recorder()->isBusy() && s->didLoad() && s->storageState() != ZaveSession::StorageState::recoveryRequired;
}

bool ZaveLessonNotebookModel::teacherMode() const { return TeacherExperience::teacherMode(); }

TeacherStore* ZaveLessonNotebookModel::store() const {
    // shared() is called only when no store was set, so a model with its own store does not touch
    // the shared one.
    return m_teacherStore ? m_teacherStore.data() : &TeacherStore::shared();
}

QObject* ZaveLessonNotebookModel::teacherStoreObject() const { return m_teacherStore.data(); }

void ZaveLessonNotebookModel::setTeacherStore(QObject* object) {
    // An object of another type casts to null, which has the same effect as passing null: the
    // model goes back to the shared store.
    auto* store = qobject_cast<TeacherStore*>(object);
    if (store == m_teacherStore)
        return;
    // Without this, changes in the former store would still reach the model.
    disconnect(m_teacherConnection);
    m_teacherStore = store;
    if (store)
        m_teacherConnection = connect(store, &TeacherStore::ledgerChanged, this, &ZaveLessonNotebookModel::changed);
    emit changed();
}

QVariantList ZaveLessonNotebookModel::teacherLessons() const {
    QVariantList rows;
    // The shared library is opened only once teacher mode is on.
    if (!teacherMode())
        return rows;
    TeacherStore* library = store();
    // The first read also subscribes to the shared store. Keeping the connection stops later reads
    // from adding more, which would send changed several times for one ledger change.
    if (!m_teacherStore && !m_sharedConnection)
        m_sharedConnection = connect(library, &TeacherStore::ledgerChanged, this, &ZaveLessonNotebookModel::changed);
    // These pointers lead into the ledger and spare copying its lessons; they rely on the ledger
    // staying as it is until the rows are built.
    std::vector<const TeacherLesson*> saved;
    for (const TeacherLesson& lesson : library->ledger().lessons)
        if (lesson.state == teacherstate::saved && !lesson.archivedAt)
            saved.push_back(&lesson);
    // Newest first.
    std::stable_sort(saved.begin(), saved.end(), [](const TeacherLesson* a, const TeacherLesson* b) {
        return a->createdAt.toDateTime() > b->createdAt.toDateTime();
    });
    for (const TeacherLesson* lesson : saved) {
        // A lesson without a visible result still gets its row, with an empty wrapUp.
        const std::optional<TeacherResult> result = lesson->visibleResult();
        // The day is taken after the change to local time: two hours ahead of UTC, a lesson
        // created at 23:30 UTC on the 4th is dated the 5th.
        const QString date = QLocale().toString(lesson->createdAt.toDateTime().toLocalTime().date(), QLocale::LongFormat);
        // A student saved without a name is shown by the date alone.
        const QString name = common::text::trimmed(lesson->student.name);
        rows << QVariantMap{{QStringLiteral("id"), common::uuids::upper(lesson->id)},
                            {QStringLiteral("name"), name.isEmpty() ? date : name},
                            {QStringLiteral("date"), name.isEmpty() ? QString() : date},
                            {QStringLiteral("wrapUp"), result ? result->wrapUp : QString()}};
    }
    return rows;
}

void ZaveLessonNotebookModel::newLesson() {
    if (session())
        session()->newLesson();
}

void ZaveLessonNotebookModel::openLesson(const QString& id) {
    // QUuid::fromString() turns malformed text into the null UUID, which is passed on like any
    // other id.
    if (session())
        session()->openLesson(QUuid::fromString(id));
}

void ZaveLessonNotebookModel::deleteLesson(const QString& id) {
    if (session())
        session()->deleteLesson(QUuid::fromString(id));
}

// Expects the texts that nextSteps() puts under "id" and "taskID". The session holds the done
// state, and this model announces the change when keptLessonsChanged arrives.
void ZaveLessonNotebookModel::toggleTask(const QString& lessonID, const QString& taskID) {
    if (session())
        session()->toggleKeptLessonTask(QUuid::fromString(lessonID), QUuid::fromString(taskID));
}
