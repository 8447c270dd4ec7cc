#pragma once

// PNG encoding of a finished page: 8-bit RGBA, no ancillary chunks. Pages are mostly flat
// colour, so the "up" filter with a fast deflate level, compressed in pieces that never make
// zlib slide its window, keeps files within about a third of a full filter search in a small
// fraction of the time. The pixels stored are the ones Qt's own PNG writer would store.

#include <QByteArray>

class QImage;

namespace notaprint {

// Empty when the image is null or deflate fails.
QByteArray encodePng(const QImage& image);

} // namespace notaprint
