// A shared-lesson file (.vtlesson), read and checked from disk as opening one does.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    static QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Lesson.vtlesson");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(fuzzsupport::bytes(data, size));
    file.close();
    try {
        const ZaveSharedLesson lesson = ZaveSharedLesson::read(QUrl::fromLocalFile(path));
        (void)lesson.toJson();
        (void)lesson.text();
    } catch (const ZaveLessonFileError&) {
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
