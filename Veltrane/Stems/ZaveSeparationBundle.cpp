/*
 * Decides whether the separation model in a resource folder can be used, and words the answer.
 * verifiedModel() compares the verification file with the constants built into the program, and
 * loadableModel() then tries a real load. modelURL() chains the two and keeps the result, which
 * status() turns into text. Each failure on the way becomes an empty optional.
 */
#include "Veltrane/Stems/ZaveSeparationBundle.h"

#include "Common/Json.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Platform/ModelRuntime.h"
#include "Veltrane/Stems/ZaveSeparationModel.h"

#include <QFile>
#include <QFileInfo>

const QString ZaveSeparationBundle::folderName = QStringLiteral("Separation");
const QString ZaveSeparationBundle::verificationName = QStringLiteral("verification.json");
const QString ZaveSeparationBundle::modelName = QStringLiteral("SpleeterFourStems.mlmodelc");

namespace {

struct Verification {
    QString archiveSHA256;
    QString adapterRevision;
    bool coreMLParity = false;
    bool streamingParity = false;
    bool fileParity = false;
};

std::optional<Verification> readVerification(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > ZaveSeparationBundle::maximumVerificationBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is requested, so a file that grew after the size check above is
    // still noticed and refused.
    const QByteArray bytes = file.read(ZaveSeparationBundle::maximumVerificationBytes + 1);
    if (bytes.size() > ZaveSeparationBundle::maximumVerificationBytes)
        return std::nullopt;
    // Malformed JSON, or a field that cannot be read, counts the same as having no verification
    // file.
    try {
        namespace cj = common::json;
        const cj::Value v = cj::parse(bytes);
        Verification out;
        out.archiveSHA256 = cj::required<QString>(v, "archiveSHA256");
        out.adapterRevision = cj::required<QString>(v, "adapterRevision");
        out.coreMLParity = cj::required<bool>(v, "coreMLParity");
        out.streamingParity = cj::required<bool>(v, "streamingParity");
        out.fileParity = cj::required<bool>(v, "fileParity");
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> ZaveSeparationBundle::verifiedModel(const std::optional<QString>& resourceFolder) {
    if (!resourceFolder)
        return std::nullopt;
    const QString folder = *resourceFolder + QLatin1Char('/') + folderName;
    const auto verification = readVerification(folder + QLatin1Char('/') + verificationName);
    // Every field has to agree: a single parity flag that is false rules the model out even when
    // both identifiers match.
    if (!verification || verification->archiveSHA256 != ZaveStemGeneration::expectedWeightsArchiveSHA256
        || verification->adapterRevision != ZaveStemGeneration::adapterRevisionID || !verification->coreMLParity
        || !verification->streamingParity || !verification->fileParity)
        return std::nullopt;
    const QString model = folder + QLatin1Char('/') + modelName;
    // A compiled Core ML model is a directory, so a plain file of that name is not accepted.
    if (!QFileInfo(model).isDir())
        return std::nullopt;
    return model;
}

std::optional<QString> ZaveSeparationBundle::loadableModel(const std::optional<QString>& model,
                                                           platform::ModelRuntime& runtime) {
    if (!model)
        return std::nullopt;
    try {
        // The object exists only for the checks made while loading and constructing it, and is
        // dropped at once. The CPU setting is the one separate() uses for the real run.
        const ZaveSeparationModel checked(runtime.load(*model, platform::ComputeUnits::cpuOnly));
        return model;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> ZaveSeparationBundle::modelURL() {
    // The static is initialised on the first call, and concurrent first callers wait for it. A
    // negative result is kept too, so a model installed later is not seen until the process
    // restarts.
    static const std::optional<QString> url =
        loadableModel(verifiedModel(platform::appResourceFolder()), platform::ModelRuntime::system());
    return url;
}

QString ZaveSeparationBundle::status(const std::optional<QString>& model) {
    return model ? QStringLiteral("Local separation · vocals / drums / bass / other")
                 : QStringLiteral("Separation unavailable · no verified model installed");
}

QString ZaveSeparationBundle::status() { return status(modelURL()); }
