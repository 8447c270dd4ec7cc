// The teacher's computer connection link, and the pairing record it carries.
#include "fuzz/FuzzSupport.h"
#include "Veltrane/Teacher/TeacherPairing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    try {
        (void)TeacherPairing::readConnectionLink(QUrl(fuzzsupport::linkFrom(data, size, "zto-veltrane://pair#")));
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
