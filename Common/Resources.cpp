/*
 * Looks up a compiled-in resource and hands back its bytes, unpacking them into a new array only
 * when they are stored compressed.
 */
#include "Common/Resources.h"

#include <QResource>

namespace common::resources {

QByteArray bytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    // The array refers to the stored bytes, with no terminating null added.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
}

} // namespace common::resources
