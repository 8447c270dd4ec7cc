#pragma once

#include <QByteArray>
#include <QString>

namespace common::digest {

// Lower-case hexadecimal SHA-256 of the bytes (64 characters).
QString sha256Hex(const QByteArray& data);
QByteArray sha256(const QByteArray& data);

// True for exactly 64 ASCII hexadecimal digits (either case).
bool isSha256Hex(const QString& text);

} // namespace common::digest
