#pragma once

// The student profile editor's working copy: name, delivery e-mail, instrument and the goals
// without the lesson-schedule block the paired Mac may embed. Save hands the copy to the
// teacher library, which checks and stores it; a refusal keeps everything as typed.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Teacher/TeacherStudent.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class TeacherStudentEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY studentChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY studentChanged)
    Q_PROPERTY(QString instrument READ instrument WRITE setInstrument NOTIFY studentChanged)
    Q_PROPERTY(QString goals READ goals WRITE setGoals NOTIFY studentChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit TeacherStudentEditorModel(QObject* parent = nullptr);

    QString name() const { return m_student.name; }
    void setName(const QString& v);
    QString email() const { return m_student.email; }
    void setEmail(const QString& v);
    QString instrument() const { return m_student.instrument; }
    void setInstrument(const QString& v);
    QString goals() const { return m_goals; }
    void setGoals(const QString& v);
    bool hasMessage() const;
    QString message() const;

    // Opens the library's student with this id (canonical text); an empty or unknown id opens a
    // new student playing the guitar, stored only when saved.
    Q_INVOKABLE void edit(const QString& studentID);
    // True when the library took the profile.
    Q_INVOKABLE bool save();

signals:
    void studentChanged();
    void messageChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    TeacherStudent m_student;
    QString m_goals;
};
