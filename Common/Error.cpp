/*
 * Turns exceptions into the text a person reads, choosing by their dynamic type. The overloads for
 * exception_ptr rethrow the exception and pass it to the ones taking a reference, so both routes
 * give the same words.
 */
#include "Common/Error.h"

#include "Common/Files.h"

namespace common {

namespace {

// The pointer must hold an exception, as rethrowing a null one is undefined. The text is built
// inside the handler, while the exception is sure to be alive.
QString fromPointer(std::exception_ptr error, QString (*describe)(const std::exception&)) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

const QString kChangeNotApplied = QStringLiteral("The change could not be applied: ");

} // namespace

QString errorSentence(const std::exception& error) {
    if (const auto* shown = dynamic_cast<const UserFacingError*>(&error))
        return shown->sentence();
    if (const auto* file = dynamic_cast<const files::FileError*>(&error))
        return file->message();
    return QString::fromUtf8(error.what());
}

QString errorSentence(std::exception_ptr error) {
    return fromPointer(error, [](const std::exception& e) { return errorSentence(e); });
}

QString errorReason(const std::exception& error) {
    if (const auto* shown = dynamic_cast<const UserFacingError*>(&error))
        return shown->reasonSentence();
    return errorSentence(error);
}

QString failedChangeSentence(const std::exception& error) { return kChangeNotApplied + errorReason(error); }

QString failedChangeSentence(std::exception_ptr error) {
    // A thrown value that is no std::exception gives "The change could not be applied: Unknown
    // error".
    return kChangeNotApplied + fromPointer(error, [](const std::exception& e) { return errorReason(e); });
}

} // namespace common
