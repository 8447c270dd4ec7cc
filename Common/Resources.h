#pragma once

#include <QByteArray>
#include <QString>

namespace common::resources {

// The bytes of a compiled-in resource. One stored uncompressed is not copied: the bytes are
// the program's own mapped pages, read in only where they are used (a font's glyphs, not the
// whole file). Empty when there is no such resource.
QByteArray bytes(const QString& path);

} // namespace common::resources
