/*
 * Edits one lesson draft, chosen by draftID, while the session remains the owner of all drafts,
 * saved entries and recordings. The getters look their data up by id on each call, and edits go
 * through editDraft(), which hands a changed list back to the session. The session's signals then
 * lead to draftsChanged() or refresh(), which rebuild the task rows and emit changed. Saving runs
 * as a coroutine that may outlive the editor, and sharing works from the saved entry.
 */
#include "Veltrane/WrapUps/screens/LessonWrapUpEditorModel.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Recording/ZaveRecordingPlayer.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <algorithm>

namespace {

// Malformed text gives a null id, which the lookups below treat as no draft.
QUuid wrapUpID(const QString& text) { return QUuid::fromString(text); }

const QString attachmentFailed = QStringLiteral("The lesson attachment couldn\u2019t be created. Please try again.");
const QString linkTooLong =
    QStringLiteral("This lesson is too long for a message link. Use Share saved wrap-up to send the complete attachment.");

} // namespace

LessonWrapUpEditorModel::LessonWrapUpEditorModel(QObject* parent)
    : SessionViewModel(parent), m_tasks(new KeyedListModel({"taskID", "text", "isDone"}, this)) {}

void LessonWrapUpEditorModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::lessonDraftsChanged, this, &LessonWrapUpEditorModel::draftsChanged);
        connect(s, &ZaveSession::keptLessonsChanged, this, &LessonWrapUpEditorModel::refresh);
        connect(s, &ZaveSession::recordingsChanged, this, &LessonWrapUpEditorModel::refresh);
        connect(s, &ZaveSession::didLoadChanged, this, &LessonWrapUpEditorModel::refresh);
        connect(s, &ZaveSession::storageStateChanged, this, &LessonWrapUpEditorModel::refresh);
        watch(s->recorder(), &SessionRecorder::changed, &LessonWrapUpEditorModel::refresh);
        watch(s->recordingPlayer(), &SessionRecordingPlayer::changed, &LessonWrapUpEditorModel::refresh);
        // This kind of player wraps another one with a changed signal of its own, which is
        // followed as well.
        if (auto* engine = qobject_cast<SessionEngineRecordingPlayer*>(s->recordingPlayer()))
            watch(engine->player(), &ZaveRecordingPlayer::changed, &LessonWrapUpEditorModel::refresh);
    }
    // The starting point for draftsChanged(). If it stayed empty, the first change of the recap
    // would not be recognised as one.
    m_seen = draft() ? std::optional<LessonWrapUpDraft>(*draft()) : std::nullopt;
    refresh();
}

QString LessonWrapUpEditorModel::draftID() const { return m_id.isNull() ? QString() : common::uuids::upper(m_id); }

void LessonWrapUpEditorModel::setDraftID(const QString& id) {
    const QUuid next = wrapUpID(id);
    // Parsed ids are compared, so the same id in other letter case is no change.
    if (next == m_id)
        return;
    m_id = next;
    // Must move along with m_id: otherwise draftsChanged() would compare the recaps of two
    // different drafts and could invalidate a proposal nobody touched.
    m_seen = draft() ? std::optional<LessonWrapUpDraft>(*draft()) : std::nullopt;
    emit draftIDChanged();
    refresh();
}

// The result points into the session's list. Look it up again after an edit instead of keeping it,
// because editDraft() replaces the list.
const LessonWrapUpDraft* LessonWrapUpEditorModel::draft() const {
    if (!session() || m_id.isNull())
        return nullptr;
    const auto& drafts = session()->lessonDrafts();
    const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const auto& d) { return d.id == m_id; });
    return found == drafts.end() ? nullptr : &*found;
}

// A saved entry has the same id as its draft, so m_id finds both, and either can exist without the
// other.
const KeptLessonWrapUp* LessonWrapUpEditorModel::savedEntry() const {
    if (!session() || m_id.isNull())
        return nullptr;
    const auto& kept = session()->keptLessons();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.id == m_id; });
    return found == kept.end() ? nullptr : &*found;
}

const ZaveRecording* LessonWrapUpEditorModel::availableRecording() const {
    const LessonWrapUpDraft* d = draft();
    if (!d || !d->recordingID)
        return nullptr;
    for (const ZaveRecording& r : session()->recordings())
        if (r.id == *d->recordingID)
            return r.removedAt ? nullptr : &r;
    return nullptr;
}

bool LessonWrapUpEditorModel::exists() const { return draft() != nullptr; }
QString LessonWrapUpEditorModel::title() const { return draft() ? draft()->title : QString(); }
QString LessonWrapUpEditorModel::recap() const { return draft() ? draft()->recap : QString(); }
QString LessonWrapUpEditorModel::notes() const { return draft() ? draft()->notes : QString(); }
bool LessonWrapUpEditorModel::hasProposal() const { return draft() && draft()->proposal; }
bool LessonWrapUpEditorModel::hasRecording() const { return draft() && draft()->recordingID; }
// A recap of nothing but white space offers no proposal.
bool LessonWrapUpEditorModel::canPropose() const { return draft() && !common::text::trimmed(draft()->recap).isEmpty(); }
bool LessonWrapUpEditorModel::hasSavedEntry() const { return savedEntry() != nullptr; }

QString LessonWrapUpEditorModel::previouslySavedNotes() const {
    const KeptLessonWrapUp* saved = savedEntry();
    // The saved notes are given only where they differ from the draft's: saved "Scales" against a
    // draft "Scales slowly" gives "Scales", while equal notes give an empty text. With no draft
    // there is nothing to compare, and the saved notes are given.
    if (!saved || !saved->notes || saved->notes->isEmpty() || (draft() && *saved->notes == draft()->notes))
        return QString();
    return *saved->notes;
}

bool LessonWrapUpEditorModel::canDelete() const {
    // Each condition has its signal connected to refresh() in follow(), so the answer is read
    // again when one changes. A new condition needs the same.
    return session() && session()->didLoad() && session()->storageState() != ZaveSession::StorageState::recoveryRequired
        && !session()->recorder()->isBusy();
}

QString LessonWrapUpEditorModel::captureTitle() const {
    const QString t = draft() ? common::text::trimmed(draft()->title) : QString();
    // A title of spaces counts as empty and gets the default one.
    return t.isEmpty() ? ZaveSession::defaultLessonTitle() : t;
}

QString LessonWrapUpEditorModel::availableRecordingID() const {
    const ZaveRecording* r = availableRecording();
    return r ? common::uuids::upper(r->id) : QString();
}

QString LessonWrapUpEditorModel::recordingLength() const {
    const ZaveRecording* r = availableRecording();
    return r ? ZaveDuration::label(r->duration) : QString();
}

bool LessonWrapUpEditorModel::showsRestoreCaption() const { return hasRecording() && !availableRecording(); }

bool LessonWrapUpEditorModel::playing() const {
    const ZaveRecording* r = availableRecording();
    return r && session()->recordingPlayer()->playingID() == r->id;
}

bool LessonWrapUpEditorModel::recorderBusy() const { return session() && session()->recorder()->isBusy(); }
// Runs for a change to any draft in the session. Comparing the whole draft with m_seen tells
// whether this editor's draft changed; if not, the kept message stays and only the rows are
// refreshed.
void LessonWrapUpEditorModel::draftsChanged() {
    const LessonWrapUpDraft* d = draft();
    const std::optional<LessonWrapUpDraft> now = d ? std::optional<LessonWrapUpDraft>(*d) : std::nullopt;
    if (now != m_seen) {
        // Needs a draft both before and after: one that has just appeared or gone is not an edited
        // recap.
        const bool recapChanged = m_seen && now && m_seen->recap != now->recap;
        // Updated before the edit below, because that edit can bring control back into this
        // method. The inner call then compares with the new recap and not with the old one.
        m_seen = now;
        // "Entry saved" or the failure text describes the draft as it was at the save, so a later
        // change removes it.
        if (!m_keptMessage.isEmpty()) {
            m_keptMessage.clear();
            emit keepingChanged();
        }
        // Whoever changed the recap, a proposal built from the earlier one stops claiming the
        // notes and tasks it produced.
        if (recapChanged) {
            LessonWrapUpDraft checked = *now;
            checked.invalidateChangedProposals();
            // Works on a copy and writes back only if the invalidation altered something, which
            // spares the session a needless edit and ends the chain of changes.
            if (checked != *now) {
                editDraft([&](LessonWrapUpDraft& draft) { draft = checked; });
                return; // that change has refreshed the model
            }
        }
    }
    refresh();
}

// Without a draft the rows are empty, which clears the list, and changed is still emitted so that
// the other properties are read again.
void LessonWrapUpEditorModel::refresh() {
    std::vector<KeyedListModel::Row> rows;
    if (const LessonWrapUpDraft* d = draft())
        for (const LessonTaskDraft& t : d->tasks) {
            // The same text form as draftID(). The task actions parse it back into an id, so
            // letter case does not matter there.
            const QString key = common::uuids::upper(t.id);
            rows.push_back({key, {key, t.text, t.isDone}});
        }
    m_tasks->apply(std::move(rows));
    emit changed();
}

// The one way this editor changes a draft: copy the whole list, apply the change to the draft with
// m_id, and give the list back. Changing the result of draft() directly would bypass
// setLessonDrafts().
void LessonWrapUpEditorModel::editDraft(const std::function<void(LessonWrapUpDraft&)>& change) {
    if (!session() || !draft())
        return;
    std::vector<LessonWrapUpDraft> drafts = session()->lessonDrafts();
    const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const auto& d) { return d.id == m_id; });
    // Needs no check for the end of the list, since draft() has just found this id in the same
    // list.
    change(*found);
    session()->setLessonDrafts(std::move(drafts));
}

void LessonWrapUpEditorModel::appeared() {
    if (session() && !m_id.isNull())
        session()->prepareLessonForEditing(m_id);
}

void LessonWrapUpEditorModel::setTitle(const QString& title) {
    // Text fields can write their own value back. The comparison stops that from becoming an edit,
    // which would copy all drafts for nothing.
    if (draft() && draft()->title != title)
        editDraft([&](LessonWrapUpDraft& d) { d.title = title; });
}

void LessonWrapUpEditorModel::setRecap(const QString& recap) {
    // Proposals built from the old recap are not handled here but in draftsChanged(), which also
    // catches recap changes made elsewhere.
    if (draft() && draft()->recap != recap)
        editDraft([&](LessonWrapUpDraft& d) { d.recap = recap; });
}

void LessonWrapUpEditorModel::setNotes(const QString& notes) {
    if (draft() && draft()->notes != notes)
        editDraft([&](LessonWrapUpDraft& d) { d.notes = notes; });
}

void LessonWrapUpEditorModel::addTask() {
    // The new task gets its own id at once, so that an empty one can already be addressed by
    // setTaskText().
    editDraft([](LessonWrapUpDraft& d) { d.tasks.push_back(LessonTaskDraft{common::uuids::make(), QString(), false, false}); });
}

void LessonWrapUpEditorModel::setTaskText(const QString& taskID, const QString& text) {
    const QUuid id = wrapUpID(taskID);
    const LessonWrapUpDraft* d = draft();
    if (!d)
        return;
    // Looks before editing, so an unknown id or unchanged text never reaches the session.
    // toggleTask() and removeTask() skip this check and hand the list back even if no task
    // matches.
    const auto found = std::find_if(d->tasks.begin(), d->tasks.end(), [&](const auto& t) { return t.id == id; });
    if (found == d->tasks.end() || found->text == text)
        return;
    editDraft([&](LessonWrapUpDraft& draft) {
        for (auto& t : draft.tasks)
            if (t.id == id) {
                t.text = text;
                break;
            }
    });
}

void LessonWrapUpEditorModel::toggleTask(const QString& taskID) {
    const QUuid id = wrapUpID(taskID);
    editDraft([&](LessonWrapUpDraft& d) {
        for (auto& t : d.tasks)
            if (t.id == id) {
                t.isDone = !t.isDone;
                break;
            }
    });
}

void LessonWrapUpEditorModel::removeTask(const QString& taskID) {
    const QUuid id = wrapUpID(taskID);
    editDraft([&](LessonWrapUpDraft& d) { std::erase_if(d.tasks, [&](const auto& t) { return t.id == id; }); });
}

bool LessonWrapUpEditorModel::proposalReplacesSomething() const {
    const LessonWrapUpDraft* d = draft();
    // One task is enough, even with an empty text.
    return d && (!d->notes.isEmpty() || !d->tasks.empty());
}

void LessonWrapUpEditorModel::propose() {
    if (session() && !m_id.isNull())
        session()->buildLessonProposals(m_id);
}

void LessonWrapUpEditorModel::save() {
    // A second save is refused while one runs; m_isKeeping is reset when runSave() resumes.
    if (!session() || m_id.isNull() || m_isKeeping)
        return;
    // The pointers and the id go by value into the coroutine, so choosing another draft during the
    // save does not change which one is saved.
    runSave(QPointer<LessonWrapUpEditorModel>(this), QPointer<ZaveSession>(session()), m_id);
}

QCoro::Task<> LessonWrapUpEditorModel::runSave(QPointer<LessonWrapUpEditorModel> self, QPointer<ZaveSession> session,
                                               QUuid id) {
    // Both pointers are still valid here: save() has just checked the session, and nothing has
    // been awaited yet.
    self->m_isKeeping = true;
    emit self->keepingChanged();
    auto saving = session->saveLessonEntry(id);
    const bool saved = co_await std::move(saving);
    // The editor may have been destroyed during the wait, so no member may be touched before this
    // check. The session is not used again after it.
    if (!self)
        co_return;
    self->m_isKeeping = false;
    self->m_keptMessage = saved ? QStringLiteral("Entry saved") : QStringLiteral("Could not save. Your draft is still available.");
    emit self->keepingChanged();
}

void LessonWrapUpEditorModel::discardChanges() {
    if (session() && !m_id.isNull())
        session()->discardLessonChanges(m_id);
}

void LessonWrapUpEditorModel::deleteEntry() {
    if (!session() || m_id.isNull())
        return;
    // Deleting the active draft takes this editor (and the dialog that asked) away: the
    // session does it once the dialog's click has finished.
    QPointer<ZaveSession> target(session());
    const QUuid id = m_id;
    // With the session as context object, Qt drops the queued call if the session is destroyed
    // first. The lambda captures the id and not this editor, which may be gone when it runs.
    QMetaObject::invokeMethod(
        target, [target, id] {
            if (target)
                target->deleteLesson(id);
        },
        Qt::QueuedConnection);
}

// Both shares read the saved entry, never the draft: unsaved edits are not shared.
void LessonWrapUpEditorModel::shareFile() {
    const KeptLessonWrapUp* saved = savedEntry();
    if (!saved)
        return;
    try {
        m_lessonShare = ZaveLessonShareItems::file(ZaveSharedLesson::fromKept(*saved));
    } catch (const std::exception&) {
        // An exception skips the assignment, so m_lessonShare keeps its earlier value and the
        // error text is set. shareChanged follows in both cases.
        m_shareError = attachmentFailed;
    }
    emit shareChanged();
}

void LessonWrapUpEditorModel::shareLink() {
    const KeptLessonWrapUp* saved = savedEntry();
    if (!saved)
        return;
    // Too long and not valid are one answer: the attachment carries any lesson.
    try {
        m_lessonShare = ZaveLessonShareItems::link(ZaveSharedLesson::fromKept(*saved), QStringLiteral("Open this lesson in Veltrane"));
    } catch (const std::exception&) {
        m_shareError = linkTooLong;
    }
    emit shareChanged();
}

void LessonWrapUpEditorModel::clearShareError() {
    m_shareError.clear();
    emit shareChanged();
}

void LessonWrapUpEditorModel::clearShare() {
    // Drops only the prepared share; an error text stays until clearShareError().
    m_lessonShare.reset();
    emit shareChanged();
}

void LessonWrapUpEditorModel::playAudio() {
    const ZaveRecording* r = availableRecording();
    // A removed recording gives null and is not played, nor is anything while the recorder is
    // busy. A recording found implies a session, so session() needs no check of its own.
    if (r && !recorderBusy())
        session()->playRecording(r->id); // runs on without the screen
}
