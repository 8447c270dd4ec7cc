#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include "Common/Digest.h"

QUuid TeacherMaterialCatalog::stableID(const QString& key) {
    QByteArray bytes = common::digest::sha256(key.toUtf8()).left(16);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x0f) | 0x80);
    return QUuid::fromRfc4122(bytes);
}
