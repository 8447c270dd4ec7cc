/*
 * Holds the three edited texts of one finished lesson between load() and save(). Setting the
 * lesson ID only records it: load() must follow, or save() would send the previous lesson's texts
 * under the new ID. Nothing reaches the store before save().
 */
#include "Veltrane/Teacher/screens/TeacherCompletedNotesModel.h"

#include "Veltrane/Teacher/TeacherStore.h"

#include <QRegularExpression>

void TeacherCompletedNotesModel::setLessonID(const QString& id) {
    if (id == m_lessonText)
        return;
    m_lessonText = id;
    emit lessonIDChanged();
}

void TeacherCompletedNotesModel::setWrapUp(const QString& text) {
    if (text != m_wrapUp) {
        m_wrapUp = text;
        emit textsChanged();
    }
}

void TeacherCompletedNotesModel::setSteps(const QString& text) {
    if (text != m_steps) {
        m_steps = text;
        emit textsChanged();
    }
}

void TeacherCompletedNotesModel::setPrivateNotes(const QString& text) {
    if (text != m_privateNotes) {
        m_privateNotes = text;
        emit textsChanged();
    }
}

QString TeacherCompletedNotesModel::message() const { return store().messageText(); }

QStringList TeacherCompletedNotesModel::checklist(const QString& steps) {
    // Line feed, carriage return, and the other line and paragraph separators.
    static const QRegularExpression lines(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList out;
    // Splitting "Scales\r\n Chords" at both \r and \n leaves an empty piece between them, which is
    // dropped below, so the result is "Scales" and "Chords".
    for (const QString& piece : steps.split(lines)) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            out << item;
    }
    return out;
}

void TeacherCompletedNotesModel::load() {
    const auto id = teacherscreen::idFrom(m_lessonText);
    // Cleared before the search, so an unreadable ID, an unknown lesson or one without a visible
    // result leaves three empty texts.
    m_wrapUp.clear();
    m_steps.clear();
    m_privateNotes.clear();
    if (id)
        for (const TeacherLesson& l : store().ledger().lessons)
            if (l.id == *id) {
                if (const auto r = l.visibleResult()) {
                    m_wrapUp = r->wrapUp;
                    // One step per line, the form that checklist() takes apart again on saving.
                    m_steps = r->practiceSteps.join(QLatin1Char('\n'));
                    m_privateNotes = r->privateNotes;
                }
                break;
            }
    emit textsChanged();
}

bool TeacherCompletedNotesModel::save() {
    const auto id = teacherscreen::idFrom(m_lessonText);
    // An id that names no lesson is refused by the store with its own sentence.
    return store().editCompletedNotes(id.value_or(QUuid()), m_wrapUp, checklist(m_steps), m_privateNotes);
}
