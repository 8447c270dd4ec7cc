/*
 * Keeps the teacher mode setting and announces its changes. migrate chooses a first value, and the
 * other functions read or replace it.
 */
#include "Veltrane/Teacher/TeacherExperience.h"

#include "Veltrane/Teacher/TeacherStore.h"

#include <QSettings>

namespace TeacherExperience {

void migrate(const std::function<bool()>& inUse) {
    QSettings settings;
    // Any stored value, even false, ends the migration, so a choice made earlier is never
    // overwritten.
    if (settings.contains(teacherModeKey))
        return;
    bool used = false;
    // A given inUse decides alone, and the shared store is not touched.
    if (inUse) {
        used = inUse();
    } else {
        const TeacherStore& store = TeacherStore::shared();
        used = store.paired() || !store.ledger().students.empty();
    }
    settings.setValue(teacherModeKey, used);
}

bool teacherMode() { return QSettings().value(teacherModeKey, false).toBool(); }

void setTeacherMode(bool on) {
    // Read before writing, so that setting the same value again sends no signal.
    const bool was = teacherMode();
    QSettings().setValue(teacherModeKey, on);
    if (was != on)
        emit modeSignal().changed();
}

QString modeCaption(bool on) {
    return on ? QStringLiteral("Teaching tools are on. Turn this off for My Lesson and a simpler practice view. Your "
                               "saved students and notes are kept.")
              : QStringLiteral("Turn this on to manage students, record teaching sessions and add materials to lessons.");
}

ModeSignal& modeSignal() {
    static ModeSignal signal;
    return signal;
}

} // namespace TeacherExperience
