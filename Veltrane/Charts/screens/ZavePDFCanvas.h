#pragma once

// The chart reader's page view: the reader model's document as one continuous column of
// pages fitted to the reading width (Scroll) or one page at a time turned by horizontal
// swipes (Swipe), zoomable, drawn from pages rendered off the GUI thread into a page cache
// with a byte limit. It carries out the reader's page requests, reports the page that is
// shown, and auto-scrolls on the window's frame clock at a set speed.

#include "Veltrane/Charts/screens/ZavePDFPageCache.h"
#include "Veltrane/Charts/screens/ZavePDFPageRenderer.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <vector>

#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"
class QPdfDocument;

class ZavePDFCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavePDFReaderModel* reader READ reader WRITE setReader NOTIFY readerChanged)
    // "Scroll" or "Swipe".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // "Paper", "Dim" or "Dark": dark inverts the page's colours (dim is the surface's veil).
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(double pointsPerSecond READ pointsPerSecond WRITE setPointsPerSecond NOTIFY pointsPerSecondChanged)
    // 1 is the reading width; pinching (Ctrl and the wheel, or +/-) zooms from 1 to 4.
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double contentY READ contentY NOTIFY viewChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY viewChanged)
    Q_PROPERTY(int visiblePage READ visiblePage NOTIFY viewChanged)
    Q_PROPERTY(bool isAutoScrollRunning READ isAutoScrollRunning NOTIFY autoScrollRunningChanged)
    Q_PROPERTY(qint64 cacheBytes READ cacheBytes NOTIFY viewChanged)
    Q_PROPERTY(qint64 cacheByteLimit READ cacheByteLimit WRITE setCacheByteLimit NOTIFY viewChanged)
    // Rendered pages drawn since the document opened.
    Q_PROPERTY(int pagesDrawn READ pagesDrawn NOTIFY pagesDrawnChanged)

public:
    static constexpr double pageBreak = 6; // above and below each page
    static constexpr double maximumZoom = 4;
    static constexpr std::chrono::milliseconds longestFrameStep{100};

    explicit ZavePDFCanvas(QQuickItem* parent = nullptr);
    ~ZavePDFCanvas() override;

    ZavePDFReaderModel* reader() const { return m_reader; }
    void setReader(ZavePDFReaderModel* reader);
    QString mode() const { return m_swipe ? QStringLiteral("Swipe") : QStringLiteral("Scroll"); }
    void setMode(const QString& mode);
    QString appearance() const { return m_appearance; }
    void setAppearance(const QString& appearance);
    double pointsPerSecond() const { return m_pointsPerSecond; }
    void setPointsPerSecond(double speed);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double contentY() const { return m_contentY; }
    double contentHeight() const;
    int visiblePage() const { return m_visiblePage.value_or(-1); }
    bool isAutoScrollRunning() const { return m_autoScrollRunning; }
    qint64 cacheBytes() const { return m_cache.bytes(); }
    qint64 cacheByteLimit() const { return m_cache.byteLimit(); }
    void setCacheByteLimit(qint64 limit);
    int pagesDrawn() const { return m_pagesDrawn; }
    // Whether every page in view is drawn at its own width.
    Q_INVOKABLE bool isShowingRenderedPages() const;

    // Moves the view by a distance, as a drag or the wheel does.
    Q_INVOKABLE void scrollBy(double dy);
    // Turns one page in Swipe mode (+1 next, -1 previous), unless zoomed in past the width.
    Q_INVOKABLE void turnPage(int direction);

    void paint(QPainter* painter) override;

signals:
    void readerChanged();
    void modeChanged();
    void appearanceChanged();
    void pointsPerSecondChanged();
    void zoomChanged();
    void viewChanged();
    void autoScrollRunningChanged();
    void pagesDrawnChanged();
    // A newly visible page, zero-based.
    void pageShown(int page);
    // Auto-scroll must be switched off (the end was reached, or it cannot run).
    void autoScrollFinished();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct PageBox {
        double top = 0;  // in the column, at the current zoom
        QSizeF size;     // drawn size in item pixels
    };

    QPdfDocument* document() const;
    // Reconciles the view with the reader after any change of document, request or mode.
    void configure();
    void scheduleConfigure();
    void layoutPages();
    void navigate(int page);
    void setContentY(double y);
    double maximumContentY() const;
    std::optional<int> pageAt(double y) const;
    void updateVisiblePage();
    void reportPage();
    bool swipeAllowed() const;
    void syncAutoScroll();
    void frame();
    void requestPages();
    QRectF pageRect(int page) const;
    std::vector<int> pagesInView() const;
    QSize pixelsFor(int page) const;

    QPointer<ZavePDFReaderModel> m_reader;
    QPdfDocument* m_shownDocument = nullptr;
    std::optional<QUuid> m_appliedRequest;
    bool m_configureQueued = false;
    bool m_swipe = false;
    bool m_configuredSwipe = false;
    QString m_appearance = QStringLiteral("Paper");
    double m_pointsPerSecond = 18;
    double m_zoom = 1;
    double m_contentY = 0;
    double m_contentX = 0;
    std::vector<PageBox> m_pages;
    std::vector<QSizeF> m_pointSizes;
    int m_swipePage = 0;
    std::optional<int> m_visiblePage;
    double m_laidOutWidth = 0;

    ZavePDFPageCache m_cache;
    ZavePDFPageRenderer m_renderer;
    int m_pagesDrawn = 0;

    bool m_autoScrollRunning = false;
    std::optional<std::chrono::nanoseconds> m_lastFrame;
    QMetaObject::Connection m_frameConnection;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
};
