#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The stored teacher-mode switch ("practice.teacherEnabled").
namespace TeacherExperience {

inline const QString teacherModeKey = QStringLiteral("practice.teacherEnabled");

// Settles the switch once: when it has no value yet, it becomes whether the teacher library is
// in use (paired with a Mac, or holding a student); an existing value is kept. `inUse` is asked
// only then; without one the app's teacher store answers.
void migrate(const std::function<bool()>& inUse = {});

// The switch as stored; off when it has no value.
bool teacherMode();
// Stores the switch; every screen that shows it hears of a change through modeSignal().
void setTeacherMode(bool on);

// The caption under the switch for its current position.
QString modeCaption(bool on);

class ModeSignal : public QObject {
    Q_OBJECT
signals:
    void changed();
};
ModeSignal& modeSignal();

} // namespace TeacherExperience
