/*
 * Turns the session's question list into row maps for the panel, and turns the panel's actions
 * back into session edits addressed by id text. Rows are built anew at each read, filtered by
 * shown() and split by whether a question has a discussed time. The edit methods emit nothing
 * themselves: the panel reads again when a session signal linked in follow() is passed on as
 * changed. The setters of the scope do emit, since the scope is the state kept here.
 */
#include "Veltrane/Lessons/screens/ZaveLessonQuestionsModel.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QLocale>
#include <QVariantMap>

#include <algorithm>

namespace {

// Text that is no UUID gives the null id, which setPracticeRunID() takes as "unscoped".
QUuid parsedID(const QString& text) { return QUuid::fromString(text); }

} // namespace

// The journal is followed as well as the questions because canOpenExercise in each row depends on
// it. The last emit also runs without a session, so that the lists are read again and come back
// empty.
void ZaveLessonQuestionsModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::lessonQuestionsChanged, this, &ZaveLessonQuestionsModel::changed);
        connect(s, &ZaveSession::practiceJournalChanged, this, &ZaveLessonQuestionsModel::changed);
        connect(s, &ZaveSession::didLoadChanged, this, &ZaveLessonQuestionsModel::changed);
        connect(s, &ZaveSession::storageStateChanged, this, &ZaveLessonQuestionsModel::changed);
    }
    emit changed();
}

QString ZaveLessonQuestionsModel::practiceRunID() const {
    return m_runID ? common::uuids::upper(*m_runID) : QString();
}

// The parsed ids are compared, not the texts, so the same id in lower case counts as no change.
// Both signals are needed: the run id is part of the scope and also filters the rows.
void ZaveLessonQuestionsModel::setPracticeRunID(const QString& id) {
    const QUuid parsed = parsedID(id);
    const std::optional<QUuid> runID = parsed.isNull() ? std::nullopt : std::optional<QUuid>(parsed);
    if (runID == m_runID)
        return;
    m_runID = runID;
    emit scopeChanged();
    emit changed();
}

// The idea id and the source title filter no rows, they only go along with new questions, so
// changed is not emitted for them.
void ZaveLessonQuestionsModel::setIdeaID(const QString& id) {
    if (id == m_ideaID)
        return;
    m_ideaID = id;
    emit scopeChanged();
}

void ZaveLessonQuestionsModel::setSourceTitle(const QString& title) {
    if (title == m_sourceTitle)
        return;
    m_sourceTitle = title;
    emit scopeChanged();
}

// In a scoped panel a question without a run id is hidden too, as an empty optional never equals a
// set one.
bool ZaveLessonQuestionsModel::shown(const ZaveLessonQuestion& q) const {
    return !q.removedAt && (!m_runID || q.practiceRunID == m_runID);
}

// A removed run stays in the journal with its removal time set, so finding the id is not enough.
bool ZaveLessonQuestionsModel::exerciseExists(const std::optional<QUuid>& runID) const {
    if (!runID || !session())
        return false;
    const auto& runs = session()->practiceJournal().sessions;
    return std::any_of(runs.begin(), runs.end(),
                       [&](const ZavePracticeRun& r) { return r.id == *runID && !r.removedAt; });
}

// Keeps the session's order. Every shown question falls into exactly one of the two lists,
// discussed or open.
QVariantList ZaveLessonQuestionsModel::rows(bool discussed) const {
    QVariantList list;
    if (!session())
        return list;
    for (const ZaveLessonQuestion& q : session()->lessonQuestions()) {
        if (!shown(q) || q.discussedAt.has_value() != discussed)
            continue;
        // The creation time is made local before the date is taken: 23:30 UTC shows as the next
        // day where the clock is two hours ahead.
        list << QVariantMap{
            {QStringLiteral("questionID"), common::uuids::upper(q.id)},
            {QStringLiteral("text"), q.text},
            {QStringLiteral("answer"), q.answer},
            {QStringLiteral("sourceTitle"), q.sourceTitle.value_or(QString())},
            {QStringLiteral("date"), QLocale().toString(q.createdAt.toLocalTime().date(), QLocale::ShortFormat)},
            {QStringLiteral("discussed"), discussed},
            {QStringLiteral("canOpenExercise"), exerciseExists(q.practiceRunID)},
        };
    }
    return list;
}

QVariantList ZaveLessonQuestionsModel::removedQuestions() const {
    QVariantList list;
    if (!session() || scoped())
        return list;
    for (const ZaveLessonQuestion& q : session()->lessonQuestions())
        if (q.removedAt)
            list << QVariantMap{{QStringLiteral("questionID"), common::uuids::upper(q.id)},
                                {QStringLiteral("text"), q.text}};
    return list;
}

bool ZaveLessonQuestionsModel::hasShownQuestions() const {
    if (!session())
        return false;
    const auto& questions = session()->lessonQuestions();
    return std::any_of(questions.begin(), questions.end(), [&](const ZaveLessonQuestion& q) { return shown(q); });
}

bool ZaveLessonQuestionsModel::canAddAny() const { return session() && session()->canAddLessonQuestion(); }

QString ZaveLessonQuestionsModel::limited(const QString& text) const {
    return common::text::prefixCharacters(text, ZaveLessonQuestion::maximumTextCharacters);
}

bool ZaveLessonQuestionsModel::canAdd(const QString& words) const {
    return canAddAny() && !common::text::trimmed(words).isEmpty();
}

void ZaveLessonQuestionsModel::add(const QString& words) {
    if (!session())
        return;
    // An empty idea id or title is passed as no value, not as an empty text.
    session()->addLessonQuestion(words, m_runID, m_ideaID.isEmpty() ? std::nullopt : std::optional(m_ideaID),
                                 m_sourceTitle.isEmpty() ? std::nullopt : std::optional(m_sourceTitle));
}

// The result points into the session's own list, so use it at once and don't keep it past a change
// to the questions. Removed questions are found too.
const ZaveLessonQuestion* ZaveLessonQuestionsModel::find(const QString& questionID) const {
    if (!session())
        return nullptr;
    const QUuid id = parsedID(questionID);
    const auto& questions = session()->lessonQuestions();
    const auto found =
        std::find_if(questions.begin(), questions.end(), [&](const ZaveLessonQuestion& q) { return q.id == id; });
    return found == questions.end() ? nullptr : &*found;
}

QString ZaveLessonQuestionsModel::textOf(const QString& questionID) const {
    const ZaveLessonQuestion* q = find(questionID);
    return q ? q->text : QString();
}

QString ZaveLessonQuestionsModel::answerOf(const QString& questionID) const {
    const ZaveLessonQuestion* q = find(questionID);
    return q ? q->answer : QString();
}

// The text is cut before it is captured, so the edit stores at most the maximum number of
// characters.
void ZaveLessonQuestionsModel::setText(const QString& questionID, const QString& text) {
    if (session())
        session()->editLessonQuestion(parsedID(questionID),
                                      [value = limited(text)](ZaveLessonQuestion& q) { q.text = value; });
}

void ZaveLessonQuestionsModel::setAnswer(const QString& questionID, const QString& answer) {
    if (session())
        session()->editLessonQuestion(parsedID(questionID), [value = common::text::prefixCharacters(
                                                                  answer, ZaveLessonQuestion::maximumAnswerCharacters)](
                                                                 ZaveLessonQuestion& q) { q.answer = value; });
}

// The choice is made inside the edit, on the stored question, so a row that is out of date on
// screen can't turn the switch the wrong way.
void ZaveLessonQuestionsModel::toggleDiscussed(const QString& questionID) {
    if (!session())
        return;
    const QDateTime now = session()->clock().now();
    session()->editLessonQuestion(parsedID(questionID), [now](ZaveLessonQuestion& q) {
        q.discussedAt = q.discussedAt ? std::nullopt : std::optional(now);
    });
}

// Only the removal time is set. Text, answer and discussed time stay, so restore() brings the
// question back to the list it was in.
void ZaveLessonQuestionsModel::remove(const QString& questionID) {
    if (!session())
        return;
    const QDateTime now = session()->clock().now();
    session()->editLessonQuestion(parsedID(questionID), [now](ZaveLessonQuestion& q) { q.removedAt = now; });
}

void ZaveLessonQuestionsModel::restore(const QString& questionID) {
    if (session())
        session()->editLessonQuestion(parsedID(questionID), [](ZaveLessonQuestion& q) { q.removedAt.reset(); });
}

// The run is looked up again here because it may have been removed since the row was built.
// Without a session find() gives null, so session() needs no check of its own.
void ZaveLessonQuestionsModel::openExercise(const QString& questionID) {
    const ZaveLessonQuestion* q = find(questionID);
    if (q && exerciseExists(q->practiceRunID))
        session()->openPracticeRun(*q->practiceRunID);
}
