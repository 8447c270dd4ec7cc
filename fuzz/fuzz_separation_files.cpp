// The separation bundle's files: its verification record (placed in a bundle folder and read as
// the status check reads it) and the adapter manifest. The first byte chooses the file.
#include "fuzz/FuzzSupport.h"
#include "Common/Json.h"
#include "Veltrane/Stems/ZaveSeparationBundle.h"
#include "Veltrane/Stems/ZaveSeparationManifest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    const fuzzsupport::Choice input = fuzzsupport::choose(data, size, 2);
    if (input.which < 0)
        return 0;
    const QByteArray& body = input.rest;
    if (input.which == 0) {
        static QTemporaryDir resources;
        const QString folder = resources.path() + QLatin1Char('/') + ZaveSeparationBundle::folderName;
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + ZaveSeparationBundle::verificationName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size())
            return 0;
        file.close();
        (void)ZaveSeparationBundle::verifiedModel(resources.path());
        return 0;
    }
    try {
        (void)ZaveSeparationManifest::inspect(body).toJson();
    } catch (const common::UserFacingError&) {
    }
    return 0;
}
