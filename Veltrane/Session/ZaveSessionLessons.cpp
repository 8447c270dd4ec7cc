// The lesson side's changes to the saved document: questions for the next lesson, a received
// lesson kept in the notebook, and a lesson's practice material applied to the workspace.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/Text.h"
#include "Common/UuidText.h"

#include <algorithm>

namespace {

// A take in any of these states holds the recorder; keeping a lesson waits for it.
bool recorderHoldsTake(SessionRecorder::State state) {
    using State = SessionRecorder::State;
    // Listed by the resting states, so any state not named here counts as holding a take.
    return state != State::idle && state != State::saved && state != State::failed;
}

} // namespace

// Strictly below the limit: at one less than the maximum a question still fits, at the maximum the
// next is refused.
bool ZaveSession::canAddLessonQuestion() const {
    return documentEditable() && m_lessonQuestions.size() < maximumLessonQuestions;
}

bool ZaveSession::canKeepSharedLesson() const {
    return documentEditable() && !recorderHoldsTake(m_recorder->state());
}

void ZaveSession::addLessonQuestion(const QString& text, const std::optional<QUuid>& practiceRunID,
                                    const std::optional<QString>& ideaID, const std::optional<QString>& sourceTitle) {
    if (!canAddLessonQuestion())
        return;
    // Trimmed before the empty test, so text made only of spaces adds nothing, and the cut below
    // spends no characters on leading blanks.
    const QString words = common::text::trimmed(text);
    if (words.isEmpty())
        return;
    ZaveLessonQuestion question;
    question.id = common::uuids::make();
    question.createdAt = m_clock.now();
    // Text that is too long is shortened rather than refused, as is the source title; the idea id
    // is stored whole and left to validate().
    question.text = common::text::prefixCharacters(words, ZaveLessonQuestion::maximumTextCharacters);
    question.practiceRunID = practiceRunID;
    question.ideaID = ideaID;
    if (sourceTitle)
        question.sourceTitle =
            common::text::prefixCharacters(*sourceTitle, ZaveLessonQuestion::maximumSourceTitleCharacters);
    // A question the document could not save (an idea id past its limit) is refused here,
    // so one bad caller never stops every later save.
    try {
        question.validate();
    } catch (const std::exception&) {
        return;
    }
    std::vector<ZaveLessonQuestion> questions;
    questions.reserve(m_lessonQuestions.size() + 1);
    // The new question goes in front, so the list runs from the latest added to the oldest.
    questions.push_back(std::move(question));
    questions.insert(questions.end(), m_lessonQuestions.begin(), m_lessonQuestions.end());
    setLessonQuestions(std::move(questions));
}

void ZaveSession::editLessonQuestion(const QUuid& id, const std::function<void(ZaveLessonQuestion&)>& change) {
    if (!documentEditable())
        return;
    const auto found = std::find_if(m_lessonQuestions.begin(), m_lessonQuestions.end(),
                                    [&](const ZaveLessonQuestion& q) { return q.id == id; });
    if (found == m_lessonQuestions.end())
        return;
    // The change works on a copy, so an edit that fails validation leaves the stored question as
    // it was.
    ZaveLessonQuestion copy = *found;
    change(copy);
    try {
        copy.validate();
    } catch (const std::exception&) {
        return;
    }
    std::vector<ZaveLessonQuestion> questions = m_lessonQuestions;
    // The offset found in the member list is valid in its copy, which has the same order: a match
    // on the third question gives index 2.
    questions[static_cast<std::size_t>(found - m_lessonQuestions.begin())] = std::move(copy);
    setLessonQuestions(std::move(questions));
}

// Returns true only if the session still exists and its storage state is saved once the save ends.
// The lists change before that, so false after a failed save does not mean the lesson was left out
// of the session.
QCoro::Task<bool> ZaveSession::addSharedLesson(ZaveSharedLesson lesson) {
    if (!canKeepSharedLesson())
        co_return false;
    // The extended material counts only when the plain one is absent.
    const std::optional<ZaveLessonMaterial> carried = lesson.material ? lesson.material : lesson.extendedMaterial;
    // An id found in either list counts as known, so receiving a lesson twice adds no second draft
    // or notebook entry.
    const bool known = std::any_of(m_lessonDrafts.begin(), m_lessonDrafts.end(),
                                   [&](const LessonWrapUpDraft& d) { return d.id == lesson.id; })
        || std::any_of(m_keptLessons.begin(), m_keptLessons.end(),
                       [&](const KeptLessonWrapUp& k) { return k.id == lesson.id; });
    if (known) {
        // Kept before: only a missing material is filled in; the student's copy stays as it is.
        const auto kept = std::find_if(m_keptLessons.begin(), m_keptLessons.end(),
                                       [&](const KeptLessonWrapUp& k) { return k.id == lesson.id; });
        if (kept != m_keptLessons.end() && !kept->assignedMaterial && carried) {
            std::vector<KeptLessonWrapUp> keptLessons = m_keptLessons;
            keptLessons[static_cast<std::size_t>(kept - m_keptLessons.begin())].assignedMaterial = carried;
            setKeptLessons(std::move(keptLessons));
        }
    } else {
        // The draft and the kept lesson get the same tasks with the same new ids: copied into the
        // draft first, then moved into the kept lesson.
        std::vector<LessonTaskDraft> tasks;
        tasks.reserve(lesson.tasks.size());
        for (const QString& text : lesson.tasks)
            tasks.push_back(LessonTaskDraft{common::uuids::make(), text, false, false});

        LessonWrapUpDraft draft;
        // Both entries take the lesson's own id, which the check above looks for when the lesson
        // arrives again.
        draft.id = lesson.id;
        draft.title = lesson.title;
        draft.recap = lesson.recap;
        draft.notes = lesson.notes;
        draft.keepNotes = false;
        draft.tasks = tasks;
        draft.simpleEditorMigrated = true;
        std::vector<LessonWrapUpDraft> drafts = m_lessonDrafts;
        drafts.push_back(std::move(draft));
        setLessonDrafts(std::move(drafts));

        KeptLessonWrapUp kept;
        kept.id = lesson.id;
        kept.title = lesson.title;
        kept.writtenRecap = lesson.recap;
        kept.notes = lesson.notes;
        kept.tasks = std::move(tasks);
        kept.keptAt = m_clock.now();
        kept.assignedMaterial = carried;
        std::vector<KeptLessonWrapUp> keptLessons;
        keptLessons.reserve(m_keptLessons.size() + 1);
        keptLessons.push_back(std::move(kept));
        keptLessons.insert(keptLessons.end(), m_keptLessons.begin(), m_keptLessons.end());
        setKeptLessons(std::move(keptLessons));
    }
    // The session may be destroyed while the save is suspended, so members are read afterwards
    // only through this guarded pointer.
    QPointer<ZaveSession> self(this);
    // A failed save does not throw here; persist() records it in the storage state. If a newer
    // edit raises the revision meanwhile, this save leaves the state alone, and the result is
    // false while that edit still waits to be saved.
    co_await saveNow();
    co_return self && self->m_storageState == StorageState::saved;
}

void ZaveSession::applyLessonMaterial(const ZaveLessonMaterial& material) {
    // Harmony and strum go into one composition edit, and material with neither makes no edit.
    if (material.harmony || material.strum)
        editComposition([&](ZaveComposition& c) {
            if (material.harmony)
                c.harmony = *material.harmony;
            if (material.strum)
                c.strum = *material.strum;
        });
    // A missing flag means false, so the material's tempo is applied.
    const bool preserveTempo = material.preserveTempo.value_or(false);
    if (!preserveTempo)
        setTempo(material.tempo);
    if (!material.groove)
        return;
    ZaveGroove groove = *material.groove;
    // The groove brings its own tempo, so keeping the student's means overwriting it: with the
    // transport at 90 and a groove at 120, the groove is installed at 90.
    if (preserveTempo)
        groove.tempo = m_core.transport.tempoBPM;
    // Checked after the tempo is replaced, so the groove is judged as it will be installed. A
    // refused groove sets the error message; the harmony, strum and tempo changes above stay.
    try {
        groove.validate();
    } catch (const std::exception& e) {
        setErrorMessage(common::errorSentence(e));
        return;
    }
    installGroove(groove, QStringLiteral("Before shared lesson groove"));
}
