/*
 * Shows the teacher-mode setting as a switch. The setting itself lives in TeacherExperience, whose
 * mode signal keeps several instances in step, while follow() watches the session's teacher store
 * because a recording locks the switch.
 */
#include "Veltrane/Lessons/screens/TeacherModeModel.h"

#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherStore.h"

TeacherModeModel::TeacherModeModel(QObject* parent) : SessionViewModel(parent) {
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this, &TeacherModeModel::changed);
}

void TeacherModeModel::follow(ZaveSession* session) {
    if (session)
        watch(&session->teacher(), &TeacherStore::recordingChanged, &TeacherModeModel::changed);
    emit changed();
}

bool TeacherModeModel::teacherMode() const { return TeacherExperience::teacherMode(); }

void TeacherModeModel::setTeacherMode(bool on) {
    if (on == teacherMode() || locked()) {
        // A refused change still tells the switch, which has already moved.
        emit changed();
        return;
    }
    // No signal is sent here: changed is left to the mode signal connected in the constructor.
    TeacherExperience::setTeacherMode(on);
}

// Without a session nothing is locked.
bool TeacherModeModel::locked() const { return session() && session()->teacher().recordingID().has_value(); }

QString TeacherModeModel::caption() const { return TeacherExperience::modeCaption(teacherMode()); }
