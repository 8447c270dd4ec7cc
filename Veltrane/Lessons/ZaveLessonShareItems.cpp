/*
 * Pairs a lesson's text with its newly written file, or a caller's invitation with the lesson's
 * link, and gives each pair a fresh random id.
 */
#include "Veltrane/Lessons/ZaveLessonShareItems.h"

#include <utility>

ZaveLessonShareItems ZaveLessonShareItems::make(QString text, QUrl url) {
    return ZaveLessonShareItems{QUuid::createUuid(), std::move(text), std::move(url)};
}

ZaveLessonShareItems ZaveLessonShareItems::file(const ZaveSharedLesson& lesson) {
    return make(lesson.text(), lesson.attachment());
}

ZaveLessonShareItems ZaveLessonShareItems::link(const ZaveSharedLesson& lesson, QString invitation) {
    return make(std::move(invitation), QUrl(lesson.link()));
}
