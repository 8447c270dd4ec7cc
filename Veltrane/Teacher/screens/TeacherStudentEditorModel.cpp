/*
 * Holds one student profile while it is edited, apart from the library's own record. Opening a
 * student copies the record, the setters change that copy, and save sends a second copy to the
 * session's library. Without a session the fields still work, but save returns false.
 */
#include "Veltrane/Teacher/screens/TeacherStudentEditorModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherStore.h"

TeacherStudentEditorModel::TeacherStudentEditorModel(QObject* parent) : SessionViewModel(parent) {}

void TeacherStudentEditorModel::follow(ZaveSession* session) {
    if (session)
        watch(&session->teacher(), &TeacherStore::messageChanged, &TeacherStudentEditorModel::messageChanged);
    emit messageChanged();
}

void TeacherStudentEditorModel::edit(const QString& studentID) {
    // The blank student gets its own new id first; a match in the library below replaces the whole
    // record, id included.
    m_student = TeacherStudent{common::uuids::make(), QString(), QString(), QStringLiteral("Guitar"), QString()};
    if (session()) {
        const QUuid id = common::uuids::parse(studentID).value_or(QUuid());
        for (const TeacherStudent& s : session()->teacher().ledger().students)
            if (!id.isNull() && s.id == id)
                m_student = s;
    }
    // Goals are edited apart from the record, whose own goals text stays untouched until save
    // builds its copy.
    m_goals = m_student.humanGoals();
    emit studentChanged();
}

void TeacherStudentEditorModel::setName(const QString& v) {
    m_student.name = v;
    emit studentChanged();
}

void TeacherStudentEditorModel::setEmail(const QString& v) {
    m_student.email = v;
    emit studentChanged();
}

void TeacherStudentEditorModel::setInstrument(const QString& v) {
    m_student.instrument = v;
    emit studentChanged();
}

void TeacherStudentEditorModel::setGoals(const QString& v) {
    m_goals = v;
    emit studentChanged();
}

bool TeacherStudentEditorModel::hasMessage() const { return session() && session()->teacher().message().has_value(); }
QString TeacherStudentEditorModel::message() const { return session() ? session()->teacher().messageText() : QString(); }

bool TeacherStudentEditorModel::save() {
    if (!session())
        return false;
    TeacherStudent copy = m_student;
    copy.goals = m_goals; // exactly as typed: the schedule block stays out
    // The working copy is not changed here, whatever the library answers.
    return session()->teacher().saveStudent(copy);
}
