/*
 * Creates the single-thread pool on first use and hands every caller that same one.
 */
#include "Veltrane/Speech/LessonSpeechWork.h"

namespace LessonSpeechWork {

QThreadPool* pool() {
    static QThreadPool* shared = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return shared;
}

} // namespace LessonSpeechWork
