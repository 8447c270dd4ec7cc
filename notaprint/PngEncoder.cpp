#include "notaprint/PngEncoder.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace notaprint {

namespace pngencoder {
namespace {

void appendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    const quint32 length = qToBigEndian(quint32(size));
    out.append(reinterpret_cast<const char*>(&length), 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(data, size);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(size + 4));
    const quint32 big = qToBigEndian(quint32(crc));
    out.append(reinterpret_cast<const char*>(&big), 4);
}

// One row as straight RGBA bytes, PNG's sample order, converted by Qt itself so the
// pixels match what Qt's own PNG writer would store.
QImage straightRow(const QImage& image, int y) {
    const QImage line(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
    return line.convertToFormat(QImage::Format_RGBA8888);
}

class Deflater {
public:
    bool start() {
        m_open = deflateInit2(&m_z, 3, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
        return m_open;
    }
    ~Deflater() {
        if (m_open)
            deflateEnd(&m_z);
    }

    // Compresses the bytes into `out`; the last call finishes the stream.
    bool feed(const unsigned char* data, size_t size, bool last, QByteArray& out) {
        m_z.next_in = const_cast<unsigned char*>(data);
        m_z.avail_in = uInt(size);
        int rc;
        do {
            unsigned char chunk[1 << 16];
            m_z.next_out = chunk;
            m_z.avail_out = sizeof chunk;
            rc = deflate(&m_z, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            out.append(reinterpret_cast<const char*>(chunk), qsizetype(sizeof chunk - m_z.avail_out));
        } while (m_z.avail_out == 0 || (last && rc != Z_STREAM_END));
        return m_z.avail_in == 0;
    }

private:
    z_stream m_z{};
    bool m_open = false;
};

} // namespace
} // namespace pngencoder

QByteArray encodePng(const QImage& source) {
    if (source.isNull())
        return {};
    // Rows are converted one at a time; palette formats have no row of their own to convert.
    const QImage image = source.colorCount() > 0 ? source.convertToFormat(QImage::Format_ARGB32) : source;
    const int width = image.width();
    const int height = image.height();
    const size_t rowBytes = size_t(width) * 4;

    // Each row is stored as its difference from the row above ("up" filter): identical rows,
    // the common case on a page, become zeros.
    pngencoder::Deflater deflater;
    if (!deflater.start())
        return {};
    QByteArray idat;
    QImage above;
    std::vector<unsigned char> filtered(rowBytes + 1);
    filtered[0] = 2;
    for (int y = 0; y < height; ++y) {
        const QImage current = pngencoder::straightRow(image, y);
        const uchar* now = current.constBits();
        if (above.isNull()) {
            std::copy(now, now + rowBytes, filtered.begin() + 1);
        } else {
            const uchar* before = above.constBits();
            for (size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = uchar(now[i] - before[i]);
        }
        if (!deflater.feed(filtered.data(), filtered.size(), y + 1 == height, idat))
            return {};
        above = current;
    }

    QByteArray out;
    out.reserve(idat.size() + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13];
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    pngencoder::appendChunk(out, "IHDR", reinterpret_cast<const char*>(header), sizeof header);
    pngencoder::appendChunk(out, "IDAT", idat.constData(), idat.size());
    pngencoder::appendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace notaprint
