#include "notaprint/PngEncoder.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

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
    p.fillRect(QRectF(0, 0, width / 3.0, 1), QColor(30, 100, 92, translucent ? 7 : 255));
    return image;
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
    };
    for (const Case& c : cases) {
        const QByteArray png = notaprint::encodePng(c.image);
        ASSERT_FALSE(png.isEmpty()) << c.name;
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG")) << c.name;
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
                  c.image.convertToFormat(QImage::Format_ARGB32))
            << c.name;
    }
}

TEST(PngEncoder, NullImageGivesNothing) { EXPECT_TRUE(notaprint::encodePng(QImage()).isEmpty()); }

} // namespace pngencodertests
