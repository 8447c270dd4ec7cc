// A kit file, bare or in its hand-off envelope, read for playing (samples decoded).
#include "fuzz/FuzzSupport.h"
#include "Veltrane/Drums/ZaveKitPayload.h"
#include "BatterloCore/Kit.h"

#include <QUuid>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    try {
        (void)batterlo::PortableKit::read(bytes);
    } catch (const common::UserFacingError&) {
    }
    try {
        (void)ZaveKitPayload::parse(bytes, QUuid(QStringLiteral("{6b1c3a52-9a1e-4c55-8f0e-1d2b3c4d5e6f}")));
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
