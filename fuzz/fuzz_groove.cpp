// A groove payload as it arrives from a file, a drop or a paste.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Drums/ZaveGroove.h"

#include <QUuid>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    try {
        const ZaveGroove groove = ZaveGroove::parse(fuzzsupport::bytes(data, size),
                                                    QUuid(QStringLiteral("{6b1c3a52-9a1e-4c55-8f0e-1d2b3c4d5e6f}")));
        (void)groove.toJson();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
