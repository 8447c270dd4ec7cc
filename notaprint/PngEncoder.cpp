#include "notaprint/PngEncoder.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace notaprint {

namespace pngencoder {
namespace {

constexpr int kLevel = 3;
// The page is compressed in pieces, each its own deflate stream started afresh. A piece
// stays below the size at which zlib would slide its window: sliding rewrites the whole
// match table and, on a page of mostly repeated rows, costs more than the compression
// itself. Pieces share no history, which makes the file about 2% larger.
constexpr size_t kPieceBytes = 56 * 1024;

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

void appendBigEndian(QByteArray& out, quint32 value) {
    const quint32 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&big), 4);
}

// One row as straight RGBA bytes, PNG's sample order. Opaque and straight pixels are only
// reordered; a row with see-through premultiplied pixels, and any other format, goes through
// Qt's own conversion, so the values stored are those Qt's PNG writer would store.
void straightRow(const QImage& image, int y, uchar* out) {
    const int width = image.width();
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied) {
        // 0xAARRGGBB becomes the bytes R, G, B, A: swap the red and blue bytes in place.
        const auto* pixels = reinterpret_cast<const quint32*>(image.constScanLine(y));
        const quint32 forced = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
        quint32 alphas = 0xff000000u;
        for (int x = 0; x < width; ++x) {
            const quint32 p = pixels[x] | forced;
            alphas &= p;
            const quint32 rgba = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            std::memcpy(out + 4 * x, &rgba, 4);
        }
        if (format != QImage::Format_ARGB32_Premultiplied || alphas == 0xff000000u)
            return;
    }
    const QImage line(image.constScanLine(y), width, 1, image.bytesPerLine(), format);
    const QImage converted = line.convertToFormat(QImage::Format_RGBA8888);
    std::memcpy(out, converted.constBits(), size_t(width) * 4);
}

class Deflater {
public:
    bool start() {
        m_open = deflateInit2(&m_z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return m_open;
    }
    ~Deflater() {
        if (m_open)
            deflateEnd(&m_z);
    }

    // Compresses one piece into `out` as its own stream; every piece but the last ends on a
    // byte boundary without the final-block mark, so the pieces join into one stream.
    bool piece(const unsigned char* data, size_t size, bool last, QByteArray& out) {
        m_z.next_in = const_cast<unsigned char*>(data);
        m_z.avail_in = uInt(size);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        int rc;
        do {
            unsigned char chunk[1 << 16];
            m_z.next_out = chunk;
            m_z.avail_out = sizeof chunk;
            rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                return false;
            out.append(reinterpret_cast<const char*>(chunk), qsizetype(sizeof chunk - m_z.avail_out));
        } while (m_z.avail_out == 0 || (last && rc != Z_STREAM_END));
        return m_z.avail_in == 0 && (last || deflateReset(&m_z) == Z_OK);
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
    // Palette formats have no row of their own to convert.
    const QImage image = source.colorCount() > 0 ? source.convertToFormat(QImage::Format_ARGB32) : source;
    const int width = image.width();
    const int height = image.height();
    const size_t rowBytes = size_t(width) * 4;
    const size_t filteredBytes = rowBytes + 1;
    const size_t rowsPerPiece = std::max<size_t>(1, pngencoder::kPieceBytes / filteredBytes);

    pngencoder::Deflater deflater;
    if (!deflater.start())
        return {};
    // zlib header for a 32 KiB window at a fast level, then the pieces, then the checksum.
    QByteArray idat;
    const uchar method = 0x78;
    const uchar flags = uchar((1 << 6) + (31 - ((method << 8) + (1 << 6)) % 31) % 31);
    idat.append(char(method));
    idat.append(char(flags));
    quint32 adler = 1;

    // Each row is stored as its difference from the row above ("up" filter): identical rows,
    // the common case on a page, become zeros.
    std::vector<unsigned char> above(rowBytes, 0);
    std::vector<unsigned char> current(rowBytes);
    std::vector<unsigned char> piece(rowsPerPiece * filteredBytes);
    size_t used = 0;
    for (int y = 0; y < height; ++y) {
        pngencoder::straightRow(image, y, current.data());
        unsigned char* row = piece.data() + used;
        row[0] = 2;
        for (size_t i = 0; i < rowBytes; ++i)
            row[i + 1] = uchar(current[i] - above[i]);
        used += filteredBytes;
        above.swap(current);
        const bool last = y + 1 == height;
        if (last || used == piece.size()) {
            adler = quint32(adler32(adler, piece.data(), uInt(used)));
            if (!deflater.piece(piece.data(), used, last, idat))
                return {};
            used = 0;
        }
    }
    pngencoder::appendBigEndian(idat, adler);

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
