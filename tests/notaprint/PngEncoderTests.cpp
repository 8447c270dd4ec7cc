/*
 * Encodes a range of pictures with notaprint::encodePng and checks every result in two independent
 * ways. First the bytes are walked chunk by chunk and unpacked with zlib, which catches a damaged
 * stream that a lenient decoder might accept. Then Qt decodes the same bytes, and the pixels must
 * equal those of the source image. Small helpers draw the pictures, so that opaque, translucent,
 * patterned and random content in several pixel formats and sizes all take the same path.
 */
#include "notaprint/PngEncoder.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

// This file's own names, kept apart from the other test files of a unity batch.
namespace pngencodertests {

namespace {

// A page-like picture: flat paper, antialiased ink, and (where asked) see-through pixels.
QImage picture(int width, int height, bool translucent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(translucent ? QColor(0, 0, 0, 0) : QColor(250, 245, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(23, 31, 26), 2.5));
    p.drawLine(QPointF(0.3, 0.7), QPointF(width - 0.6, height - 0.2));
    p.setBrush(QColor(171, 87, 48, translucent ? 130 : 255));
    p.drawEllipse(QRectF(width / 4.0, height / 4.0, width / 2.0, height / 2.0));
    // At alpha 7 a premultiplied channel keeps few steps: green 100 is stored as about 3 and comes
    // back as about 109. The encoder has to undo this with the same rounding as Qt, or the exact
    // comparison fails.
    p.fillRect(QRectF(0, 0, width / 3.0, 1), QColor(30, 100, 92, translucent ? 7 : 255));
    return image;
}

// Pixels with no pattern at all: nearly every byte a literal.
QImage noise(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | (format == QImage::Format_ARGB32 ? 0u : 0xff000000u));
    return image;
}

// Opaque rows with see-through ones between them, so rows of every kind follow each other.
QImage banded() {
    QImage image = picture(300, 120, false);
    // Touches rows 30, 50 and 70 only. Alpha runs from y to y + 99, at most 169, so no pixel in
    // them is opaque. The image is premultiplied and setPixel stores the value as given, hence
    // qPremultiply.
    for (int y = 30; y < 90; y += 20)
        for (int x = 0; x < 300; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x % 256, 200, 90, y + x % 100)));
    return image;
}

// The stream inside the file, checked the strict way: every chunk's CRC, then zlib's own
// inflate (which checks the Adler-32) over the joined IDAT data.
void expectWellFormed(const QByteArray& png, int width, int height, const char* name) {
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << name;
    QByteArray stream;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so each step is 12
    // plus the length, starting after the 8-byte signature. The CRC covers type and data but not
    // the length.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        ASSERT_LE(at + 12 + qsizetype(length), png.size()) << name;
        const QByteArray type = png.mid(at + 4, 4);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), uInt(length + 4));
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + at + 8 + length), quint32(crc)) << name << " " << type.constData();
        if (type == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    // Each row is one filter byte plus four bytes a pixel, even for opaque or grey sources: a
    // single pixel takes 5 bytes. The one spare byte lets a stream that is a byte too long show up
    // as a wrong size.
    std::vector<Bytef> raw(size_t(height) * (size_t(width) * 4 + 1) + 1);
    uLongf rawSize = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())),
              Z_OK)
        << name;
    EXPECT_EQ(rawSize, uLongf(raw.size() - 1)) << name;
}

} // namespace

TEST(PngEncoder, DecodesToTheSamePixels) {
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {
        {"opaque page", picture(1200, 90, false)},
        {"rows wider than a compressed piece", picture(16000, 3, true)},
        {"tall page in many pieces", picture(300, 1500, false)},
        {"translucent", picture(64, 48, true)},
        {"odd width", picture(37, 11, false)},
        {"one pixel", picture(1, 1, true)},
        {"straight alpha source", picture(40, 30, true).convertToFormat(QImage::Format_ARGB32)},
        {"no alpha source", picture(40, 30, false).convertToFormat(QImage::Format_RGB32)},
        {"noise in many blocks", noise(613, 211, QImage::Format_RGB32)},
        {"see-through noise", noise(64, 64, QImage::Format_ARGB32)},
        {"see-through rows between opaque ones", banded()},
        {"thousands of equal rows", picture(1200, 4000, false)},
        {"one colour", [] {
             QImage flat(5, 4, QImage::Format_ARGB32_Premultiplied);
             flat.fill(QColor(10, 20, 30));
             return flat;
         }()},
        {"one pixel wide", picture(1, 50, false)},
        {"three bytes a pixel", picture(51, 40, false).convertToFormat(QImage::Format_RGB888)},
        {"grey", picture(70, 20, false).convertToFormat(QImage::Format_Grayscale8)},
        {"one bit a pixel", picture(70, 20, false).convertToFormat(QImage::Format_Mono)},
    };
    for (const Case& c : cases) {
        const QByteArray png = notaprint::encodePng(c.image);
        ASSERT_FALSE(png.isEmpty()) << c.name;
        expectWellFormed(png, c.image.width(), c.image.height(), c.name);
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG")) << c.name;
        // Both sides are brought to straight ARGB32, as the sources come in many formats and the
        // decoder picks its own.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
                  c.image.convertToFormat(QImage::Format_ARGB32))
            << c.name;
    }
}

// A null image yields an empty array, which a caller can tell from a real PNG.
TEST(PngEncoder, NullImageGivesNothing) { EXPECT_TRUE(notaprint::encodePng(QImage()).isEmpty()); }

} // namespace pngencodertests
