#pragma once

// PNG encoding of a finished page: 8-bit RGBA, no ancillary chunks, every row with the "up"
// filter. Pages are mostly flat colour, so a row equal to the one above is never looked at
// again, and the rest are compressed as literals and byte or pixel repeats with Huffman codes
// of their own: a few times faster than a general deflate level, in files of about the same
// size. The pixels stored are the ones Qt's own PNG writer would store.

#include <QByteArray>

class QImage;

namespace notaprint {

// Empty when the image is null or deflate fails.
QByteArray encodePng(const QImage& image);

} // namespace notaprint
