// The setup companion's connection record, read from its file into the pairing link it shows.
#include "fuzz/FuzzSupport.h"
#include "teacher-setup/CompanionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const QString path = fuzzsupport::asFile("connection.json", data, size);
    if (path.isEmpty())
        return 0;
    try {
        (void)companion::connectionLink(path);
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
