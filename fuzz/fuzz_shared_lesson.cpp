// A shared-lesson file (.vtlesson), read and checked from disk as opening one does.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    // Each input replaces the last one in the same file, so nothing carries over between runs.
    const QString path = fuzzsupport::asFile("Lesson.vtlesson", data, size);
    if (path.isEmpty())
        return 0;
    try {
        // These two error types are ordinary refusals of a bad file; any other exception escapes
        // and ends the run as a failure.
        const ZaveSharedLesson lesson = ZaveSharedLesson::read(QUrl::fromLocalFile(path));
        (void)lesson.toJson();
        (void)lesson.text();
    } catch (const ZaveLessonFileError&) {
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
