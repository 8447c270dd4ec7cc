// The teacher library file, read as a start reads it.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherLedger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    try {
        (void)TeacherDisk::decode(fuzzsupport::bytes(data, size)).toJson();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
