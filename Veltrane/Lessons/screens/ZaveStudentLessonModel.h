#pragma once

// The student's "My Lesson" screen: the lesson details kept in the device's settings (teacher
// name, lesson day, lesson time), the kept lessons newest first, and the way to the notebook.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ZaveStudentLessonModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString teacherName READ teacherName WRITE setTeacherName NOTIFY settingsChanged)
    Q_PROPERTY(QString lessonDay READ lessonDay WRITE setLessonDay NOTIFY settingsChanged)
    Q_PROPERTY(QString lessonTime READ lessonTime WRITE setLessonTime NOTIFY settingsChanged)
    Q_PROPERTY(QStringList dayChoices READ dayChoices CONSTANT)
    Q_PROPERTY(int dayIndex READ dayIndex NOTIFY settingsChanged)
    // The kept wrap-ups in the reverse of the notebook's order: {id (upper-case), title}.
    Q_PROPERTY(QVariantList lessons READ lessons NOTIFY lessonsChanged)

public:
    static constexpr const char* teacherNameKey = "student.teacherName";
    static constexpr const char* lessonDayKey = "student.lessonDay";
    static constexpr const char* lessonTimeKey = "student.lessonTime";

    using SessionViewModel::SessionViewModel;

    QString teacherName() const;
    void setTeacherName(const QString& name);
    QString lessonDay() const;
    void setLessonDay(const QString& day);
    QString lessonTime() const;
    void setLessonTime(const QString& time);
    static QStringList dayChoices();
    int dayIndex() const { return int(dayChoices().indexOf(lessonDay())); }
    QVariantList lessons() const;

    // "My notes & questions": the app goes to My Music, where the notebook lives.
    Q_INVOKABLE void openNotes();

signals:
    void settingsChanged();
    void lessonsChanged();

protected:
    void follow(ZaveSession* session) override;
};
