#pragma once

// A saved lesson as a season of real lessons holds it, for the teacher library benchmarks: its
// transcript, notes, wrap-up, practice steps and e-mail; the caller adds the materials and
// diagrams (and copies the materials into the lesson).

#include "Veltrane/Teacher/TeacherLedger.h"

#include <QString>
#include <QUuid>

namespace benchteacher {

inline const QString& lessonWords() {
    static const QString words = QStringLiteral("We played the scale slowly and then at tempo, keeping the wrist loose. ");
    return words;
}

inline TeacherLesson savedLesson(const TeacherStudent& student, double createdAt) {
    const QString& words = lessonWords();
    TeacherLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.student = student;
    lesson.createdAt = TeacherDate{createdAt};
    lesson.state = QStringLiteral("saved");
    lesson.previousNotes = words;
    TeacherResult result;
    result.id = lesson.id.toString(QUuid::WithoutBraces);
    result.transcript = words.repeated(120);
    result.privateNotes = words.repeated(4);
    result.wrapUp = words.repeated(6);
    result.practiceSteps = {words, words, words};
    result.emailTo = student.email;
    result.emailSubject = QStringLiteral("Your lesson wrap-up");
    result.emailBody = words.repeated(10);
    result.digest = QString(64, QLatin1Char('d'));
    result.diagrams.emplace();
    lesson.result = std::move(result);
    return lesson;
}

} // namespace benchteacher
