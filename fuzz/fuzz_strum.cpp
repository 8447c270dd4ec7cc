// Pasted strum text (JSON, a bare share code or a link) and the pattern document behind it.
#include "fuzz/FuzzSupport.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    try {
        const QByteArray document = ZaveStrumPattern::payload(QString::fromUtf8(bytes));
        (void)ZaveStrumPattern::parse(document).exportData();
    } catch (const common::UserFacingError&) {
    }
    try {
        (void)ZaveStrumPattern::parse(bytes).exportData();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
