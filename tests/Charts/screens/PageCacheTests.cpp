// The page cache keeps the most recently used pages within its byte limit; the renderer
// draws wished pages off the GUI thread, newest wishes first, and drops a replaced document's.

#include "support/TestSupport.h"

#include "ChartPdfs.h"
#include "Veltrane/Charts/screens/ZavePDFPageCache.h"
#include "Veltrane/Charts/screens/ZavePDFPageRenderer.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QPdfDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QImage page(int width, int height = 100) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

std::shared_ptr<QPdfDocument> documentOf(const QByteArray& bytes, QBuffer& buffer) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto document = std::make_shared<QPdfDocument>();
    document->load(&buffer);
    QDeadlineTimer deadline(30000);
    while (document->status() != QPdfDocument::Status::Ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(document->status(), QPdfDocument::Status::Ready);
    return document;
}

} // namespace

TEST(ZavePDFPageCache, KeepsTheRecentPagesWithinItsLimit) {
    const qint64 onePage = page(100).sizeInBytes();
    ZavePDFPageCache cache(3 * onePage);
    for (int i = 0; i < 3; ++i)
        cache.insert(i, 100, page(100));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_TRUE(cache.find(0, 100)); // page 0 is now the most recent
    cache.insert(3, 100, page(100));
    EXPECT_EQ(cache.bytes(), 3 * onePage);
    EXPECT_FALSE(cache.contains(1, 100)) << "the least recently used went first";
    EXPECT_TRUE(cache.contains(0, 100));
    EXPECT_FALSE(cache.find(0, 200)) << "another width is another entry";
    EXPECT_TRUE(cache.anyWidth(3));

    cache.insert(3, 100, page(100)); // replacing counts once
    EXPECT_EQ(cache.bytes(), 3 * onePage);
    cache.insert(9, 1000, page(1000, 1000)); // larger than the whole limit: not kept
    EXPECT_FALSE(cache.contains(9, 1000));
    EXPECT_EQ(cache.count(), 3);

    cache.setByteLimit(onePage);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(ZavePDFPageRenderer, DrawsWishedPagesOffTheGuiThreadInOrder) {
    QBuffer buffer;
    auto document = documentOf(chartpdfs::pages(4), buffer);
    ZavePDFPageRenderer renderer;
    renderer.setDocument(document);
    std::vector<int> order;
    QObject::connect(&renderer, &ZavePDFPageRenderer::rendered, [&](int p, int width, const QImage& image) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(width, 200);
        EXPECT_EQ(image.width(), 200);
        order.push_back(p);
    });
    renderer.want({{2, QSize(200, 283)}, {0, QSize(200, 283)}, {3, QSize(200, 283)}});
    renderer.want({{2, QSize(200, 283)}, {1, QSize(200, 283)}}); // newer wishes replace the older
    QDeadlineTimer deadline(10000);
    while ((renderer.isBusy() || order.size() < 2) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));

    // A page still drawing when the document is replaced is dropped.
    order.clear();
    renderer.want({{0, QSize(200, 283)}});
    QBuffer other;
    renderer.setDocument(documentOf(chartpdfs::pages(1), other));
    while (renderer.isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(order.empty());
}
