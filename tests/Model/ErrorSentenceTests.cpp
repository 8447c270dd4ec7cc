// The one function that turns an error into the sentence a person sees, and the one that words
// a refused change: a table over every kind of error, from our error base to a thrown value
// that is no exception at all.

#include "support/TestSupport.h"

#include "Common/Error.h"
#include "Common/Files.h"
#include "Veltrane/Model/VTFidelityError.h"
#include "Veltrane/Model/ZaveStoreError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs each error through the functions twice, first as an exception pointer and then as a caught
// reference, and expects the same words from both.
TEST(ErrorSentence, EveryKindOfErrorHasOneSentenceAndOneReason) {
    const struct {
        const char* kind;
        // A pointer can hold any thrown value, which lets the plain int 42 share the table with
        // real exceptions.
        std::exception_ptr error;
        const char* sentence;
        // The bare cause, without the wrapping a sentence may add. For the "Invalid tempo" record
        // check, the sentence adds that saved music could not be read, while the reason stays
        // "Invalid tempo". Where an error carries no separate cause, as with `missingAsset`, both
        // columns hold the full sentence.
        const char* reason;
    } rows[] = {
        {"our error base", std::make_exception_ptr(common::UserFacingError(QStringLiteral("Choose a shorter title."))),
         "Choose a shorter title.", "Choose a shorter title."},
        {"a decoding error", std::make_exception_ptr(common::DecodingError(QStringLiteral("tempo: expected a number"))),
         "tempo: expected a number", "tempo: expected a number"},
        {"a model error", std::make_exception_ptr(VTFidelityError::invalid(QStringLiteral("Invalid meter"))),
         "Invalid meter", "Invalid meter"},
        {"a record check", std::make_exception_ptr(ZaveStoreError::invalidDocument(QStringLiteral("Invalid tempo"))),
         "Saved music could not be read: Invalid tempo. Your files have not been changed.", "Invalid tempo"},
        {"storage unavailable", std::make_exception_ptr(ZaveStoreError::unavailable(QStringLiteral("Disk full"))),
         "Device storage is unavailable: Disk full. Changes have not been saved.", "Disk full"},
        {"a newer file", std::make_exception_ptr(ZaveStoreError::unsupportedSchema(7)),
         "This music was saved by a newer version (7). Update Veltrane to open it. Your files have not been changed.",
         "This music was saved by a newer version (7). Update Veltrane to open it. Your files have not been changed."},
        {"a store error without a reason", std::make_exception_ptr(ZaveStoreError::missingAsset()),
         "The original file is missing. Your other music has not been changed.",
         "The original file is missing. Your other music has not been changed."},
        {"a file error", std::make_exception_ptr(common::files::FileError(QStringLiteral("The file “a.wav” couldn’t be opened."), 2)),
         "The file “a.wav” couldn’t be opened.", "The file “a.wav” couldn’t be opened."},
        {"std::exception", std::make_exception_ptr(std::runtime_error("Out of range")), "Out of range", "Out of range"},
        {"cancellation", std::make_exception_ptr(common::CancellationError()), "The operation was cancelled.",
         "The operation was cancelled."},
        {"not an exception", std::make_exception_ptr(42), "Unknown error", "Unknown error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // Decoded as UTF-8 because the file error row contains curly quotes.
        const QString sentence = QString::fromUtf8(row.sentence);
        // Built from the reason, not the sentence, so the record check row expects "The change
        // could not be applied: Invalid tempo".
        const QString failed = QStringLiteral("The change could not be applied: ") + QString::fromUtf8(row.reason);
        EXPECT_EQ(common::errorSentence(row.error), sentence);
        EXPECT_EQ(common::failedChangeSentence(row.error), failed);
        try {
            // Rethrowing gives access to the error object itself. Catching by reference keeps its
            // real type, which the functions need to choose the wording. The int 42 has no
            // `std::exception` base, so it ends in the catch-all and is checked through the
            // pointer forms alone.
            std::rethrow_exception(row.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(common::errorSentence(e), sentence) << "the same from the error itself";
            // The reason is compared directly here; the pointer form shows it only through the
            // refused-change sentence.
            EXPECT_EQ(common::errorReason(e), QString::fromUtf8(row.reason));
            EXPECT_EQ(common::failedChangeSentence(e), failed);
        } catch (...) {
        }
    }
}

} // namespace
