// zave.json as the store reads it at start-up.
#include "fuzz/FuzzSupport.h"
#include "Veltrane/Store/ZaveDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    try {
        const ZaveDocument document = ZaveDocument::decoded(fuzzsupport::bytes(data, size));
        // What was read must write again: a document that decodes but cannot be saved is a fault.
        (void)document.encoded();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
