/*
 * Keeps the student's lesson details in QSettings, with no copy in the object, and turns the
 * session's kept lessons into rows for QML. Setters store the value before they emit
 * settingsChanged, so a binding that re-reads on the signal gets the new text. follow() forwards
 * the session's change signal as lessonsChanged, and lessons() rebuilds its rows on each read.
 */
#include "Veltrane/Lessons/screens/ZaveStudentLessonModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QSettings>

void ZaveStudentLessonModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::keptLessonsChanged, this, &ZaveStudentLessonModel::lessonsChanged);
    // Emitted with or without a session, so that views read lessons() again after a switch.
    emit lessonsChanged();
}

QString ZaveStudentLessonModel::teacherName() const { return QSettings().value(teacherNameKey, QString()).toString(); }
QString ZaveStudentLessonModel::lessonDay() const {
    // The fallback must match the first entry of dayChoices(), which makes dayIndex() 0 while
    // nothing is stored. A stored text outside that list gives -1.
    return QSettings().value(lessonDayKey, QStringLiteral("Not set")).toString();
}
QString ZaveStudentLessonModel::lessonTime() const { return QSettings().value(lessonTimeKey, QString()).toString(); }

void ZaveStudentLessonModel::setTeacherName(const QString& name) {
    QSettings().setValue(teacherNameKey, name);
    emit settingsChanged();
}

void ZaveStudentLessonModel::setLessonDay(const QString& day) {
    QSettings().setValue(lessonDayKey, day);
    emit settingsChanged();
}

void ZaveStudentLessonModel::setLessonTime(const QString& time) {
    QSettings().setValue(lessonTimeKey, time);
    emit settingsChanged();
}

QStringList ZaveStudentLessonModel::dayChoices() {
    return {QStringLiteral("Not set"), QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
            QStringLiteral("Saturday"), QStringLiteral("Sunday")};
}

QVariantList ZaveStudentLessonModel::lessons() const {
    QVariantList rows;
    if (!session())
        return rows;
    const auto& kept = session()->keptLessons();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        rows << QVariantMap{{QStringLiteral("id"), common::uuids::upper(it->id)}, {QStringLiteral("title"), it->title}};
    return rows;
}

void ZaveStudentLessonModel::openNotes() {
    if (session())
        session()->navigate(VTDestination::myMusic);
}
