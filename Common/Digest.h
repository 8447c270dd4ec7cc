#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace common::digest {

// Lower-case hexadecimal SHA-256 of the bytes (64 characters).
QString sha256Hex(const QByteArray& data);
QByteArray sha256(const QByteArray& data);

// XXH64 of the bytes (seed 0): a fast check value for telling a file changed since it was
// checked, not a defence against anyone who means to forge one.
quint64 xxh64(const char* data, size_t size);

// True for exactly 64 ASCII hexadecimal digits (either case).
bool isSha256Hex(const QString& text);

} // namespace common::digest
