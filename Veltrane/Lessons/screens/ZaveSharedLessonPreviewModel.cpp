/*
 * Holds one shared lesson, set directly or made from a kept wrap-up, and derives the title, text
 * pieces, material tool and button state from it. Both ways in end in lessonReplaced(), which
 * rebuilds the pieces before lessonChanged goes out. Adding runs as a coroutine: add() sets the
 * saving flag, keepLesson() waits for the session, and finishAdd() clears the flag and either asks
 * to close or leaves a message.
 */
#include "Veltrane/Lessons/screens/ZaveSharedLessonPreviewModel.h"

#include "Veltrane/Session/ZaveSession.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The model may be destroyed while the save is pending, and done captures it as a bare pointer, so
// done runs only if the QPointer still holds. The lesson is taken by value so that it lives in the
// coroutine until the save ends.
QCoro::Task<> keepLesson(QPointer<ZaveSharedLessonPreviewModel> model, ZaveSession* session, ZaveSharedLesson lesson,
                         std::function<void(bool)> done) {
    const bool saved = co_await session->addSharedLesson(std::move(lesson));
    if (model)
        done(saved);
}

} // namespace

void ZaveSharedLessonPreviewModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::lessonDraftsChanged, this, &ZaveSharedLessonPreviewModel::changed);
        connect(s, &ZaveSession::keptLessonsChanged, this, &ZaveSharedLessonPreviewModel::changed);
        connect(s, &ZaveSession::didLoadChanged, this, &ZaveSharedLessonPreviewModel::changed);
        connect(s, &ZaveSession::storageStateChanged, this, &ZaveSharedLessonPreviewModel::changed);
        connect(s, &ZaveSession::enginesChanged, this, &ZaveSharedLessonPreviewModel::changed);
    }
    // An id set before the session was there is looked up now.
    resolveKept();
    emit changed();
}

QVariant ZaveSharedLessonPreviewModel::lessonValue() const {
    return m_lesson ? QVariant::fromValue(*m_lesson) : QVariant();
}

void ZaveSharedLessonPreviewModel::setLessonValue(const QVariant& value) {
    if (value.canConvert<ZaveSharedLesson>() && value.isValid() && !value.isNull())
        m_lesson = value.value<ZaveSharedLesson>();
    else
        m_lesson.reset();
    // Clearing the id keeps a later resolveKept() from bringing back a kept lesson in place of
    // this one.
    m_keptLessonID.clear();
    lessonReplaced();
    emit changed();
}

void ZaveSharedLessonPreviewModel::lessonReplaced() {
    m_pieces = m_lesson ? pieces(m_lesson->text()) : QStringList();
    emit lessonChanged();
}

// A line of exactly 2000 characters stays whole, and an empty line gives an empty piece.
QStringList ZaveSharedLessonPreviewModel::pieces(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        while (line.size() - start > pieceCharacters) {
            qsizetype cut = start + pieceCharacters;
            // Searches backwards for the last blank and cuts after it, so the blank stays with the
            // earlier piece. In a line of 2500 with its last early blank at index 1990, the cut is
            // 1991 and the pieces have 1991 and 509 characters.
            qsizetype blank = cut;
            while (blank > start && !line.at(blank - 1).isSpace())
                --blank;
            if (blank > start) {
                cut = blank;
            } else {
                // No blank: cut where a character ends, never inside one.
                QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
                // If a surrogate pair fills indexes 1999 and 2000, the cut moves from 2000 back to
                // 1999.
                finder.setPosition(cut);
                if (!finder.isAtBoundary())
                    cut = finder.toPreviousBoundary();
                // A single character cluster longer than the limit has no boundary after start.
                // Cutting at the limit then keeps the loop moving forward.
                if (cut <= start)
                    cut = start + pieceCharacters;
            }
            out << line.mid(start, cut - start);
            start = cut;
        }
        out << line.mid(start);
    }
    return out;
}

void ZaveSharedLessonPreviewModel::setKeptLessonID(const QString& id) {
    if (id == m_keptLessonID)
        return;
    m_keptLessonID = id;
    // Must come before resolveKept(), which does nothing while a lesson is held. The
    // lessonReplaced() below also covers an id that isn't found: the old pieces are emptied.
    m_lesson.reset();
    resolveKept();
    lessonReplaced();
    emit changed();
}

// The lesson is made once, when the id is given: the preview shows it fixed for its life.
void ZaveSharedLessonPreviewModel::resolveKept() {
    if (m_keptLessonID.isEmpty() || m_lesson || !session())
        return;
    const QUuid id(m_keptLessonID);
    const auto& kept = session()->keptLessons();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) { return k.id == id; });
    if (found == kept.end())
        return;
    m_lesson = ZaveSharedLesson::fromKept(*found);
    lessonReplaced();
}

QString ZaveSharedLessonPreviewModel::title() const { return m_lesson ? m_lesson->title : QString(); }
QString ZaveSharedLessonPreviewModel::text() const { return m_lesson ? m_lesson->text() : QString(); }

// The plain material wins over the extended one. The pointer leads into m_lesson and is valid only
// until the lesson is replaced.
const ZaveLessonMaterial* ZaveSharedLessonPreviewModel::material() const {
    if (!m_lesson)
        return nullptr;
    if (m_lesson->material)
        return &*m_lesson->material;
    return m_lesson->extendedMaterial ? &*m_lesson->extendedMaterial : nullptr;
}

// Any kind not named here opens in "lenses".
QString ZaveSharedLessonPreviewModel::materialTool() const {
    const ZaveLessonMaterial* m = material();
    if (!m)
        return {};
    if (m->kind == QLatin1String("scale"))
        return QStringLiteral("scaleLens");
    if (m->kind == QLatin1String("circle") || m->kind == QLatin1String("progression") || m->kind == QLatin1String("strum"))
        return m->kind;
    if (m->kind == QLatin1String("groove"))
        return QStringLiteral("rhythm");
    return QStringLiteral("lenses");
}

bool ZaveSharedLessonPreviewModel::keyboardFirst() const {
    const ZaveLessonMaterial* m = material();
    return m && m->keyboard;
}

bool ZaveSharedLessonPreviewModel::exists() const {
    if (!m_lesson || !session())
        return false;
    const QUuid& id = m_lesson->id;
    const auto& drafts = session()->lessonDrafts();
    const auto& kept = session()->keptLessons();
    return std::any_of(drafts.begin(), drafts.end(), [&](const LessonWrapUpDraft& d) { return d.id == id; })
        || std::any_of(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) { return k.id == id; });
}

QString ZaveSharedLessonPreviewModel::addLabel() const {
    if (m_saving)
        return QStringLiteral("Saving\u2026");
    return exists() ? QStringLiteral("Keep existing entry") : QStringLiteral("Add to my notebook");
}

// A lesson the notebook already has can still be added, as exists() changes only the label.
bool ZaveSharedLessonPreviewModel::canAdd() const {
    return m_lesson && !m_saving && session() && session()->canKeepSharedLesson();
}

void ZaveSharedLessonPreviewModel::add() {
    if (!canAdd())
        return;
    // Set before the coroutine starts: it runs at once up to its first real wait, so finishAdd()
    // may be called before keepLesson() returns.
    m_saving = true;
    emit changed();
    keepLesson(QPointer<ZaveSharedLessonPreviewModel>(this), session(), *m_lesson,
               [this](bool saved) { finishAdd(saved); });
}

// The close request comes last, after the flag is cleared and announced. After a failure the
// lesson is still held, so add() can run again.
void ZaveSharedLessonPreviewModel::finishAdd(bool saved) {
    m_saving = false;
    if (!saved)
        m_message = retryText;
    emit changed();
    if (saved)
        emit dismissRequested();
}

void ZaveSharedLessonPreviewModel::openMaterial() {
    const ZaveLessonMaterial* m = material();
    if (!m || !session())
        return;
    // The material is applied before the sheet is announced, so the tool opens with it in place.
    session()->applyLessonMaterial(*m);
    m_materialOpen = true;
    emit materialOpenChanged();
    emit changed();
}

// The early return means a repeated close doesn't stop the session again.
void ZaveSharedLessonPreviewModel::closeMaterial() {
    if (!m_materialOpen)
        return;
    m_materialOpen = false;
    emit materialOpenChanged();
    emit changed();
    if (session())
        session()->stop();
}
