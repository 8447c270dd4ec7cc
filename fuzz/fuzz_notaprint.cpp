// notaprint's diagram description, drawn and encoded as the command does.
#include "fuzz/FuzzSupport.h"
#include "notaprint/Notaprint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    QString error;
    (void)notaprint::renderDescription(fuzzsupport::bytes(data, size), &error);
    return 0;
}
