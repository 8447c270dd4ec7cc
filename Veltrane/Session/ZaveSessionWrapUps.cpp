// The student's lesson wrap-ups: choosing and opening the active draft, proposing notes and
// tasks from the recap, keeping a draft as a dated saved entry, reverting and deleting it, and
// ticking off kept tasks. Each field change of a draft is its own assignment of the list, so
// every change is published and saved on its own.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/WrapUps/LessonDraftBuilder.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Searches in order, so the first of several items with the same id wins, and no match gives an
// empty optional. The callers keep the index across list assignments, which an iterator would not
// survive; it stays right as long as no item is added before it, removed or reordered.
template <class List>
std::optional<std::size_t> firstIndex(const List& list, const QUuid& id) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.id == id; });
    if (found == list.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

// The locale's medium date: its long form without the weekday and with the month abbreviated
// ("Dec 15, 2025" in US English).
QString mediumDate(const QDate& date) {
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // In US English "dddd, MMMM d, yyyy" loses "dddd, " here and becomes "MMM d, yyyy" with the
    // replacement below. The final trim covers formats that put the weekday last and would keep a
    // trailing space.
    static const QRegularExpression weekday(QStringLiteral(R"(d{4}[\s,.]*)"));
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    format = format.trimmed();
    return locale.toString(date, format);
}

} // namespace

QString ZaveSession::defaultLessonTitle() { return QStringLiteral("Lesson Wrap-up"); }

// Stamps the local calendar day of `date` on the title. A title that already ends with exactly
// this suffix comes back unchanged, so "Scales · Dec 15, 2025" is not stamped twice when it is
// saved again under the same date.
QString ZaveSession::datedLessonTitle(const QString& title, const QDateTime& date) {
    const QString suffix = QStringLiteral(" \u00B7 ") + mediumDate(date.toLocalTime().date());
    if (title.endsWith(suffix))
        return title;
    return title + suffix;
}

void ZaveSession::openLesson(const QUuid& id) {
    if (!firstIndex(m_lessonDrafts, id))
        return;
    // The saved notes and tasks are merged in before the draft becomes active, so the tool opens
    // on the complete draft.
    prepareLessonForEditing(id);
    setActiveLessonID(id);
    setShowsStudentPanel(false);
    revertProgressionPreview();
    prepareTool(ZaveTool::wrapUp);
    setPresentedTool(ZaveTool::wrapUp);
}

void ZaveSession::newLesson() {
    LessonWrapUpDraft draft;
    draft.id = common::uuids::make();
    // Copied out because the draft is moved into the list below.
    const QUuid id = draft.id;
    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    drafts.push_back(std::move(draft));
    setLessonDrafts(std::move(drafts));
    setActiveLessonID(id);
    setShowsStudentPanel(false);
    revertProgressionPreview();
    prepareTool(ZaveTool::wrapUp);
    setPresentedTool(ZaveTool::wrapUp);
}

// Merges the saved entry into its draft once, with simpleEditorMigrated as the guard. Notes
// already in the draft win over the saved ones, and only tasks whose ids the draft lacks are
// appended, so nothing in the draft is overwritten. The flag is set last, and also when there is
// no saved entry, so later calls return at once.
void ZaveSession::prepareLessonForEditing(const QUuid& id) {
    const auto index = firstIndex(m_lessonDrafts, id);
    if (!index || m_lessonDrafts[*index].simpleEditorMigrated == true)
        return;
    // Copies the current list for each edit, so successive edits build on one another instead of
    // on an old snapshot.
    const auto change = [&](const std::function<void(LessonWrapUpDraft&)>& edit) {
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        edit(drafts[*index]);
        setLessonDrafts(std::move(drafts));
    };
    if (const auto kept = firstIndex(m_keptLessons, id)) {
        const KeptLessonWrapUp saved = m_keptLessons[*kept];
        if (m_lessonDrafts[*index].notes.isEmpty())
            change([&](LessonWrapUpDraft& d) { d.notes = saved.notes.value_or(QString()); });
        for (const LessonTaskDraft& task : saved.tasks) {
            // Fetched again for each task, because the previous pass may have replaced the list
            // that an older reference points into. It also means an id repeated among the saved
            // tasks is found the second time and not added again.
            const auto& tasks = m_lessonDrafts[*index].tasks;
            if (std::none_of(tasks.begin(), tasks.end(), [&](const LessonTaskDraft& t) { return t.id == task.id; }))
                change([&](LessonWrapUpDraft& d) { d.tasks.push_back(task); });
        }
    }
    change([](LessonWrapUpDraft& d) { d.simpleEditorMigrated = true; });
}

void ZaveSession::buildLessonProposals(const QUuid& id) {
    const auto index = firstIndex(m_lessonDrafts, id);
    if (!index)
        return;
    const LessonWrapUpDraft draft = m_lessonDrafts[*index];
    // The draft's tasks come first and the kept ones after them, so a task present in both is
    // passed twice, with the draft's version ahead.
    std::vector<LessonTaskDraft> reusing = draft.tasks;
    if (const auto kept = firstIndex(m_keptLessons, id))
        reusing.insert(reusing.end(), m_keptLessons[*kept].tasks.begin(), m_keptLessons[*kept].tasks.end());
    LessonProposal proposal = LessonDraftBuilder::build(draft.recap, reusing);

    const auto change = [&](const std::function<void(LessonWrapUpDraft&)>& edit) {
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        edit(drafts[*index]);
        setLessonDrafts(std::move(drafts));
    };
    change([&](LessonWrapUpDraft& d) { d.notes = proposal.notes; });
    change([&](LessonWrapUpDraft& d) { d.tasks = proposal.tasks; });
    change([](LessonWrapUpDraft& d) { d.keepNotes = false; });
    change([&](LessonWrapUpDraft& d) { d.proposal = proposal; });
    // The recap becomes a new transcript only when its text differs from the one the draft holds.
    // Rebuilding from an unchanged recap therefore keeps the existing transcript with its id,
    // source and creation time.
    if (!draft.transcript || draft.transcript->text != draft.recap) {
        ZaveTranscript typed;
        typed.id = common::uuids::make();
        typed.recordingID = draft.recordingID;
        typed.source = ZaveTranscript::Source::writtenOrPasted;
        typed.text = draft.recap;
        typed.createdAt = m_clock.now();
        change([&](LessonWrapUpDraft& d) { d.transcript = typed; });
    }
}

// Turns the draft into its saved entry, then awaits the write and returns true only if the storage
// state is then `saved`. The id is taken by value because a reference could dangle once the
// coroutine is suspended.
QCoro::Task<bool> ZaveSession::saveLessonEntry(QUuid id) {
    if (!documentEditable())
        co_return false;
    const auto index = firstIndex(m_lessonDrafts, id);
    if (!index)
        co_return false;
    const LessonWrapUpDraft draft = m_lessonDrafts[*index];
    const auto savedIndex = firstIndex(m_keptLessons, id);

    KeptLessonWrapUp kept;
    kept.id = id;
    // A repeated save keeps the first date, and with it the title's suffix: an entry kept on Dec
    // 15 and saved again on Dec 20 still reads Dec 15.
    kept.keptAt = savedIndex ? m_keptLessons[*savedIndex].keptAt : m_clock.now();
    const QString title = common::text::trimmed(draft.title);
    kept.title = datedLessonTitle(title.isEmpty() ? defaultLessonTitle() : title, kept.keptAt);
    kept.writtenRecap = draft.recap;
    kept.notes = draft.notes;
    // Tasks with blank text are left out of the entry but stay in the draft.
    for (const LessonTaskDraft& task : draft.tasks)
        if (!common::text::trimmed(task.text).isEmpty())
            kept.tasks.push_back(task);
    // The entry is built from scratch, so material assigned to the earlier one would be lost
    // without this copy.
    if (savedIndex)
        kept.assignedMaterial = m_keptLessons[*savedIndex].assignedMaterial;

    // The draft takes the dated title too, so its next save finds the suffix in place. This has to
    // happen before `kept` is moved from below.
    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    drafts[*index].title = kept.title;
    setLessonDrafts(std::move(drafts));

    std::vector<KeptLessonWrapUp> keptLessons;
    // An existing entry is replaced where it stands; a new one goes in front of those already
    // kept.
    if (savedIndex) {
        keptLessons = m_keptLessons;
        keptLessons[*savedIndex] = std::move(kept);
    } else {
        keptLessons.reserve(m_keptLessons.size() + 1);
        keptLessons.push_back(std::move(kept));
        keptLessons.insert(keptLessons.end(), m_keptLessons.begin(), m_keptLessons.end());
    }
    setKeptLessons(std::move(keptLessons));

    // The session may be destroyed while the save is awaited. The guarded pointer is then null and
    // the result is false, without touching a member.
    QPointer<ZaveSession> self(this);
    co_await saveNow();
    co_return self && self->m_storageState == StorageState::saved;
}

// Needs both a draft and a saved entry, so a draft that was never kept is left as it is. The title
// comes back with its date, and the proposal and pending transcript id are cleared because the
// entry holds neither.
void ZaveSession::discardLessonChanges(const QUuid& id) {
    if (!documentEditable())
        return;
    const auto index = firstIndex(m_lessonDrafts, id);
    const auto savedIndex = firstIndex(m_keptLessons, id);
    if (!index || !savedIndex)
        return;
    const KeptLessonWrapUp saved = m_keptLessons[*savedIndex];
    const auto change = [&](const std::function<void(LessonWrapUpDraft&)>& edit) {
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        edit(drafts[*index]);
        setLessonDrafts(std::move(drafts));
    };
    change([&](LessonWrapUpDraft& d) { d.title = saved.title; });
    change([&](LessonWrapUpDraft& d) { d.recap = saved.writtenRecap; });
    change([&](LessonWrapUpDraft& d) { d.notes = saved.notes.value_or(QString()); });
    change([&](LessonWrapUpDraft& d) { d.tasks = saved.tasks; });
    change([](LessonWrapUpDraft& d) { d.proposal.reset(); });
    change([](LessonWrapUpDraft& d) { d.pendingTranscriptID.reset(); });
}

// Recordings outlive the lesson: they are only unlinked from it. That is published before the
// draft and the entry are removed, so these steps never leave a recording pointing at a lesson
// that is already gone.
void ZaveSession::deleteLesson(const QUuid& id) {
    if (!documentEditable() || m_recorder->isBusy())
        return;
    // Only deleting the active lesson stops transcription and closes the tool; deleting another
    // one leaves the open lesson alone.
    if (m_activeLessonID == id) {
        // Whichever recording it works on, the words so far are kept with it.
        if (m_transcriber->isBusy())
            m_transcriber->stopTranscribing(QStringLiteral("Stopping transcription; saving words recognized so far\u2026"));
        setActiveLessonID(std::nullopt);
        setPresentedTool(std::nullopt);
    }
    std::vector<ZaveRecording> recordings = m_recordings;
    for (ZaveRecording& recording : recordings)
        if (recording.lessonID == id)
            recording.lessonID.reset();
    setRecordings(std::move(recordings));

    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    std::erase_if(drafts, [&](const LessonWrapUpDraft& d) { return d.id == id; });
    setLessonDrafts(std::move(drafts));
    std::vector<KeptLessonWrapUp> keptLessons = m_keptLessons;
    std::erase_if(keptLessons, [&](const KeptLessonWrapUp& k) { return k.id == id; });
    setKeptLessons(std::move(keptLessons));
}

// The saved entry decides: its flag is flipped, and the draft's copy is set to the result, not
// flipped itself. If the entry said open and the draft said done, both end up done. Without a
// matching draft or draft task, only the entry changes.
void ZaveSession::toggleKeptLessonTask(const QUuid& lessonID, const QUuid& taskID) {
    const auto keptIndex = firstIndex(m_keptLessons, lessonID);
    if (!keptIndex)
        return;
    const auto taskIndex = firstIndex(m_keptLessons[*keptIndex].tasks, taskID);
    if (!taskIndex)
        return;
    std::vector<KeptLessonWrapUp> keptLessons = m_keptLessons;
    LessonTaskDraft& keptTask = keptLessons[*keptIndex].tasks[*taskIndex];
    keptTask.isDone = !keptTask.isDone;
    // Read before the move below, after which keptTask must not be used.
    const bool done = keptTask.isDone;
    setKeptLessons(std::move(keptLessons));

    const auto draftIndex = firstIndex(m_lessonDrafts, lessonID);
    if (!draftIndex)
        return;
    const auto draftTask = firstIndex(m_lessonDrafts[*draftIndex].tasks, taskID);
    if (!draftTask)
        return;
    std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
    drafts[*draftIndex].tasks[*draftTask].isDone = done;
    setLessonDrafts(std::move(drafts));
}
