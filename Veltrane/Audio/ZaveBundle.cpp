/*
 * Builds readers that differ only in their root, a compiled-in resource path or a directory, and
 * share one lookup that accepts plain file names only.
 */
#include "Veltrane/Audio/ZaveBundle.h"

#include <QDir>
#include <QFile>

// Resources of a static library are registered by hand; outside any namespace.
static void initVeltraneAudioResources() {
    Q_INIT_RESOURCE(VeltraneAudio);
}

namespace zavebundle {

namespace {

std::optional<QByteArray> bundleEntry(const QString& root, const QString& folder, const QString& fileName) {
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return std::nullopt;
    QFile file(root + QLatin1Char('/') + folder + QLatin1Char('/') + fileName);
    // A missing and an unreadable file both give none, while an empty file gives an empty byte
    // array.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

Reader main() {
    return [](const QString& folder, const QString& fileName) {
        // A local static runs the registration once, at the first read rather than when main() is
        // called, even with several threads reading.
        static const bool registered = (initVeltraneAudioResources(), true);
        (void)registered;
        return bundleEntry(QStringLiteral(":/Veltrane.bundle"), folder, fileName);
    };
}

Reader folder(const QString& root) {
    return [root](const QString& folder, const QString& fileName) { return bundleEntry(root, folder, fileName); };
}

} // namespace zavebundle
