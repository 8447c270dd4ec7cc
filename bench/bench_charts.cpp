// The chart reader: from asking the reader model to open a stored 50-page chart to the first
// page drawn at the reading width in the canvas ("first page"), and a walk through a 300-page
// chart screen by screen, with the pages ahead rendered off the GUI thread, reporting the
// page cache's bytes, its limit and the resident memory the walk added. Runs offscreen where
// no display exists.

#include "BenchSupport.h"
#include "Veltrane/Charts/screens/ZavePDFCanvas.h"
#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// A chart of engraved-looking pages: staves, note heads and text on every page.
QByteArray chartPdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // At 72 dots per inch one painter unit is one point, so the 612-wide title rectangle matches
    // the 8.5-inch width of Letter paper.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        // The writer starts with its first page already open, so only later pages ask for a new
        // one; otherwise the chart would begin with a blank page.
        if (p > 0)
            writer.newPage();
        painter.drawText(QRect(0, 10, 612, 30), Qt::AlignCenter, QStringLiteral("Etude %1").arg(p + 1));
        for (int staff = 0; staff < 10; ++staff) {
            const int top = 60 + staff * 70;
            for (int line = 0; line < 5; ++line)
                painter.drawLine(40, top + line * 8, 572, top + line * 8);
            // The heads step 32 points across and cycle through the vertical offsets 0, 8, 16, 4
            // and 12, which keeps them between the staff's top and bottom lines.
            for (int note = 0; note < 16; ++note)
                painter.drawEllipse(QPointF(60 + note * 32, top + (note * 7 % 5) * 4), 4.5, 3.5);
        }
    }
    // Ending the painter completes the PDF, so this must come before the buffer's bytes are copied
    // out.
    painter.end();
    return buffer.data();
}

struct Charts : benchsupport::LoadedSession {
    ZaveChart import(int pages) {
        const QString file = dir.path() + QStringLiteral("/chart-%1.pdf").arg(pages);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(chartPdf(pages));
        // The import reads the file by its path, so the bytes must be flushed to disk first.
        out.close();
        std::optional<QUuid> id;
        auto body = [&]() -> QCoro::Task<> { id = co_await session.importChart(file); };
        benchsupport::awaitTask(body());
        // The chart is taken from the session's selection, so this relies on the import leaving
        // the new chart selected.
        return *session.selectedChart();
    }
};

Charts& charts() {
    static Charts& shared = benchsupport::forTheRun<Charts>();
    return shared;
}

struct Reading {
    Reading() {
        window.resize(800, 1000);
        canvas.setParentItem(window.contentItem());
        canvas.setSize(QSizeF(800, 1000));
        canvas.setReader(&reader);
    }
    void open(const ZaveChart& chart) {
        benchsupport::awaitTask(reader.load(*charts().session.chartAsset(chart), chart, charts().store, true));
        waitUntilDrawn();
    }
    // Finished pages are delivered through the event loop, so it keeps turning, at most about 1 ms
    // a round, until the canvas reports them drawn.
    void waitUntilDrawn() {
        while (!canvas.isShowingRenderedPages())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // Members are destroyed in reverse order: the canvas goes first, while the reader and window
    // it points to still exist.
    QQuickWindow window;
    ZavePDFReaderModel reader;
    ZavePDFCanvas canvas;
};

void BM_FirstPageOf50PageChart(benchmark::State& state) {
    // Static, so the import runs once and stays outside the measured time.
    static const ZaveChart chart = charts().import(50);
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Reading reading;
        reading.open(chart);
        // The time covers building the window, reader and canvas as well as loading; their
        // destruction comes after it is recorded.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["pages"] = 50;
}

void BM_Walk300PageChart(benchmark::State& state) {
    static const ZaveChart chart = charts().import(300);
    double cacheMB = 0;
    double limitMB = 0;
    double addedMB = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double before = benchsupport::residentMB();
        double most = before;
        QElapsedTimer timer;
        timer.start();
        Reading reading;
        reading.open(chart);
        // Stops once the bottom of the view is within one unit of the end, which absorbs
        // fractional heights. With a 1000-high view and 5000 of content, it scrolls four times and
        // ends at 4000.
        while (reading.canvas.contentY() + reading.canvas.height() < reading.canvas.contentHeight() - 1) {
            reading.canvas.scrollBy(reading.canvas.height());
            reading.waitUntilDrawn();
            most = std::max(most, benchsupport::residentMB());
            cacheMB = std::max(cacheMB, double(reading.canvas.cacheBytes()) / (1024.0 * 1024.0));
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        limitMB = double(reading.canvas.cacheByteLimit()) / (1024.0 * 1024.0);
        addedMB = most - before;
    }
    state.counters["cache_MB_max"] = cacheMB;
    state.counters["cache_limit_MB"] = limitMB;
    state.counters["rss_added_MB_max"] = addedMB;
}

} // namespace

BENCHMARK(BM_FirstPageOf50PageChart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Walk300PageChart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
