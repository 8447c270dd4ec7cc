// A lesson link (and, behind its prefix, the bytes of a .vtlesson file, which the link carries).
#include "fuzz/FuzzSupport.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    try {
        const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(fuzzsupport::linkFrom(data, size, "zto-veltrane://lesson#"));
        (void)lesson.text();
    } catch (const ZaveLessonFileError&) {
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
