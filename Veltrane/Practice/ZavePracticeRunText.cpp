#include "Veltrane/Practice/ZavePracticeRun.h"

QString ZavePracticeRun::displayTitle() const {
    return practicetext::isBlank(title) ? QStringLiteral("Practice Idea") : title;
}
