/*
 * Draws a PDF's pages as one scrolling column or one page at a time, and turns wheel, mouse and
 * key input into movement. Changes in the reader are gathered by scheduleConfigure() and applied
 * in configure(), which lays out the pages and calls navigate(). Movement ends in setContentY() or
 * navigate(), which update the visible page, report it with pageShown and ask the renderer for
 * missing images. Finished images go into a cache from which paint() draws, so painting itself
 * renders nothing. Positions are in item units, with m_contentY as the distance scrolled from the
 * top of the column.
 */
#include "Veltrane/Charts/screens/ZavePDFCanvas.h"

#include "Common/Clock.h"
#include "Veltrane/Charts/screens/ZavePDFReaderModel.h"

#include <QPainter>
#include <QPdfDocument>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// Wider renders are drawn scaled: a page zoomed far in stays within the cache's reach.
constexpr int kWidestRender = 2000;
constexpr double kSwipeDistance = 60;

} // namespace

ZavePDFCanvas::ZavePDFCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setFlag(ItemHasContents, true);
    setFlag(ItemIsFocusScope, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    // Opaque painting obliges paint() to cover the whole item, which its first fillRect() does.
    setOpaquePainting(true);
    // Images arrive by signal some time after requestPages(). They are cached first, so the
    // repaint asked for here finds them.
    connect(&m_renderer, &ZavePDFPageRenderer::rendered, this, [this](int page, int width, const QImage& image) {
        m_cache.insert(page, width, image);
        ++m_pagesDrawn;
        emit pagesDrawnChanged();
        emit viewChanged();
        update();
    });
}

ZavePDFCanvas::~ZavePDFCanvas() { QObject::disconnect(m_frameConnection); }

// Null unless the reader is ready, so loading, locked and failed states all look like no document.
// configure() notices the change between null and a document and resets the view.
QPdfDocument* ZavePDFCanvas::document() const {
    if (!m_reader || m_reader->stateKind() != ZavePDFReaderModel::Kind::ready)
        return nullptr;
    return m_reader->documentObject();
}

void ZavePDFCanvas::setReader(ZavePDFReaderModel* reader) {
    if (m_reader == reader)
        return;
    if (m_reader)
        m_reader->disconnect(this);
    m_reader = reader;
    if (reader) {
        for (auto signal : {&ZavePDFReaderModel::documentChanged, &ZavePDFReaderModel::stateChanged,
                            &ZavePDFReaderModel::pageRequestChanged})
            connect(reader, signal, this, &ZavePDFCanvas::scheduleConfigure);
        connect(reader, &ZavePDFReaderModel::isAutoScrollingChanged, this, &ZavePDFCanvas::syncAutoScroll);
    }
    emit readerChanged();
    scheduleConfigure();
}

void ZavePDFCanvas::setMode(const QString& mode) {
    const bool swipe = mode == QLatin1String("Swipe");
    if (swipe == m_swipe)
        return;
    m_swipe = swipe;
    emit modeChanged();
    scheduleConfigure();
}

void ZavePDFCanvas::setAppearance(const QString& appearance) {
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    emit appearanceChanged();
    update();
}

void ZavePDFCanvas::setPointsPerSecond(double speed) {
    // NaN is unequal to everything, itself included, so the comparison alone would let it through.
    if (speed == m_pointsPerSecond || !std::isfinite(speed))
        return;
    m_pointsPerSecond = speed;
    emit pointsPerSecondChanged();
}

void ZavePDFCanvas::setZoom(double zoom) {
    // Zoom 1 fits the page to the canvas width and is the lower limit; a value that isn't finite
    // counts as 1.
    zoom = std::clamp(std::isfinite(zoom) ? zoom : 1.0, 1.0, maximumZoom);
    if (zoom == m_zoom)
        return;
    // The same place of the page on screen stays at the top.
    const int page = m_visiblePage.value_or(0);
    const QRectF before = pageRect(page);
    // pageRect() has m_contentY already subtracted, so adding it back gives the page's top in the
    // column. With top 1000, height 800 and m_contentY 1200 the fraction is 0.25; if the page
    // grows to a height of 1600, the view lands 400 below its new top.
    const double fraction = before.height() > 0 ? (m_contentY - (before.top() + m_contentY)) / before.height() : 0;
    // Set before layoutPages(), which reads it for the new sizes.
    m_zoom = zoom;
    layoutPages();
    if (page < static_cast<int>(m_pages.size()) && !m_swipe)
        m_contentY = std::clamp(m_pages[page].top + fraction * m_pages[page].size.height(), 0.0, maximumContentY());
    else
        m_contentY = std::clamp(m_contentY, 0.0, maximumContentY());
    m_contentX = 0;
    emit zoomChanged();
    emit viewChanged();
    requestPages();
    update();
}

void ZavePDFCanvas::setCacheByteLimit(qint64 limit) {
    m_cache.setByteLimit(limit);
    emit viewChanged();
}

void ZavePDFCanvas::scheduleConfigure() {
    if (m_configureQueued)
        return;
    m_configureQueued = true;
    // One pass after the reader's changes of one step (document, state, page, request).
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before configure() runs, so a change raised during the pass queues another one
        // instead of being lost.
        m_configureQueued = false;
        configure();
    }, Qt::QueuedConnection);
}

// The three cases exclude one another and their order matters: a new document opens on the
// reader's page index, then a new page request is followed, and a mode change is looked at last. A
// pass where none applies still brings auto-scroll up to date.
void ZavePDFCanvas::configure() {
    QPdfDocument* doc = document();
    if (doc != m_shownDocument) {
        // Another document (or the same one, now unlocked): it opens on its remembered page,
        // and the request that came with it counts as applied.
        m_shownDocument = doc;
        m_pointSizes.clear();
        if (doc)
            for (int i = 0; i < doc->pageCount(); ++i)
                m_pointSizes.push_back(doc->pagePointSize(i));
        // Images are stored by page and width without naming the document, so those left from the
        // old one would be drawn as pages of the new one.
        m_cache.clear();
        m_renderer.setDocument(doc ? m_reader->document() : nullptr);
        m_pagesDrawn = 0;
        emit pagesDrawnChanged();
        m_configuredSwipe = m_swipe;
        m_appliedRequest = m_reader ? std::optional<QUuid>(m_reader->pageRequestID()) : std::nullopt;
        layoutPages();
        if (doc)
            navigate(m_reader->pageIndex());
        else {
            m_visiblePage.reset();
            m_contentY = 0;
            emit viewChanged();
            update();
        }
    } else if (doc && m_appliedRequest != m_reader->pageRequestID()) {
        m_appliedRequest = m_reader->pageRequestID();
        m_configuredSwipe = m_swipe;
        layoutPages();
        navigate(m_reader->requestedPage());
    } else if (doc && m_configuredSwipe != m_swipe) {
        // Another reading mode keeps the page that was shown.
        m_configuredSwipe = m_swipe;
        const int page = m_visiblePage.value_or(0);
        layoutPages();
        navigate(page);
    }
    syncAutoScroll();
}

// Scales each page so that its width equals the canvas width times the zoom. A page of 600 by 800
// points on a canvas 900 wide gets scale 1.5 at zoom 1, so it is 900 by 1200. The list stays empty
// without a document or a width, and other methods take an empty list as nothing to show.
void ZavePDFCanvas::layoutPages() {
    m_pages.clear();
    m_laidOutWidth = width();
    if (!m_shownDocument || width() <= 0)
        return;
    double y = 0;
    for (const QSizeF& points : m_pointSizes) {
        // The lower bound of 1 keeps a page that reports no width from causing a division by zero.
        const double scale = width() * m_zoom / std::max(points.width(), 1.0);
        PageBox box;
        box.size = QSizeF(points.width() * scale, points.height() * scale);
        // In swipe mode pages are shown singly, so each starts at the same offset. In the column a
        // break is added above and below each page, which puts two breaks between neighbours.
        box.top = m_swipe ? pageBreak : y + pageBreak;
        y = box.top + box.size.height() + pageBreak;
        m_pages.push_back(box);
    }
}

double ZavePDFCanvas::contentHeight() const {
    if (m_pages.empty())
        return 0;
    if (m_swipe) {
        const int page = std::clamp(m_swipePage, 0, static_cast<int>(m_pages.size()) - 1);
        return m_pages[page].size.height() + 2 * pageBreak;
    }
    return m_pages.back().top + m_pages.back().size.height() + pageBreak;
}

// Zero when the content is shorter than the view, which keeps the clamps that use it valid and the
// content at the top.
double ZavePDFCanvas::maximumContentY() const { return std::max(0.0, contentHeight() - height()); }

void ZavePDFCanvas::navigate(int page) {
    if (m_pages.empty())
        return;
    page = std::clamp(page, 0, static_cast<int>(m_pages.size()) - 1);
    m_swipePage = page;
    m_contentX = 0;
    // Leaves the break above the page in view. Near the end of the column the clamp may stop
    // short, so the page can't always reach the top.
    m_contentY = m_swipe ? 0 : std::clamp(m_pages[page].top - pageBreak, 0.0, maximumContentY());
    // Set directly rather than worked out by updateVisiblePage(): a short last page may fill less
    // of the view than the one before it, and the page asked for would then be reported as its
    // neighbour.
    m_visiblePage = page; // pinned until the view moves
    emit viewChanged();
    reportPage();
    requestPages();
    syncAutoScroll();
    update();
}

// The common path for scrolling. The visible page is updated before reportPage(), which reads it,
// and an unchanged position returns early without signals or a repaint.
void ZavePDFCanvas::setContentY(double y) {
    y = std::clamp(y, 0.0, maximumContentY());
    if (y == m_contentY)
        return;
    m_contentY = y;
    updateVisiblePage();
    emit viewChanged();
    reportPage();
    requestPages();
    update();
}

void ZavePDFCanvas::scrollBy(double dy) {
    if (std::isfinite(dy))
        setContentY(m_contentY + dy);
}

QRectF ZavePDFCanvas::pageRect(int page) const {
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return {};
    const PageBox& box = m_pages[page];
    // A page narrower than the canvas is centred; otherwise the sideways scroll shifts it left, so
    // an m_contentX of 300 gives x = -300.
    const double x = box.size.width() < width() ? (width() - box.size.width()) / 2 : -m_contentX;
    return {x, box.top - m_contentY, box.size.width(), box.size.height()};
}

std::vector<int> ZavePDFCanvas::pagesInView() const {
    std::vector<int> out;
    if (m_pages.empty())
        return out;
    // Handled apart because swipe boxes share the same top, so the ordered search below wouldn't
    // work on them.
    if (m_swipe) {
        out.push_back(std::clamp(m_swipePage, 0, static_cast<int>(m_pages.size()) - 1));
        return out;
    }
    // Pages are in column order: start at the first whose bottom is below the top.
    const auto first = std::lower_bound(m_pages.begin(), m_pages.end(), m_contentY,
                                        [](const PageBox& b, double y) { return b.top + b.size.height() < y; });
    for (auto it = first; it != m_pages.end() && it->top < m_contentY + height(); ++it)
        out.push_back(static_cast<int>(it - m_pages.begin()));
    return out;
}

void ZavePDFCanvas::updateVisiblePage() {
    if (m_swipe) {
        m_visiblePage = m_pages.empty() ? std::nullopt : std::optional<int>(m_swipePage);
        return;
    }
    // The page that fills most of the view.
    std::optional<int> best;
    double bestArea = -1;
    for (int page : pagesInView()) {
        const QRectF r = pageRect(page);
        const double shown = std::min(r.bottom(), height()) - std::max(r.top(), 0.0);
        // Compares visible heights. The half-unit margin gives near ties to the earlier page: with
        // 300 and 300.3 shown, the first one stays.
        if (shown > bestArea + 0.5) {
            bestArea = shown;
            best = page;
        }
    }
    // When the view falls wholly in a gap between pages, the last known page is kept.
    if (best)
        m_visiblePage = best;
}

// Silent when the reader already has this index, so a move that began in the reader is not echoed
// back to it.
void ZavePDFCanvas::reportPage() {
    if (m_visiblePage && m_reader && *m_visiblePage != m_reader->pageIndex())
        emit pageShown(*m_visiblePage);
}

// The small allowance above 1 lets a zoom that is a hair over the fit still count as fitted.
// Beyond it a drag moves over the enlarged page instead of turning it.
bool ZavePDFCanvas::swipeAllowed() const { return m_swipe && !m_pages.empty() && m_zoom <= 1.02; }

void ZavePDFCanvas::turnPage(int direction) {
    if (!swipeAllowed() || !m_visiblePage)
        return;
    // Just the sign of the direction counts, and a turn past either end is ignored rather than
    // wrapped.
    const int target = *m_visiblePage + (direction > 0 ? 1 : -1);
    if (target < 0 || target >= static_cast<int>(m_pages.size()))
        return;
    layoutPages();
    navigate(target);
}

// The width returned is also the cache key, so requesting, looking up and drawing must all use
// this method. A page of 900 by 1200 at pixel ratio 2 renders at 1800 by 2400; at zoom 2 it would
// be 3600 by 4800 and is reduced to 2000 by 2667. The page index must be valid.
QSize ZavePDFCanvas::pixelsFor(int page) const {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QSizeF pixels = m_pages[page].size * ratio;
    if (pixels.width() > kWidestRender)
        pixels *= kWidestRender / pixels.width();
    return QSize(std::max(1, qRound(pixels.width())), std::max(1, qRound(pixels.height())));
}

bool ZavePDFCanvas::isShowingRenderedPages() const {
    const std::vector<int> pages = pagesInView();
    return !pages.empty() && std::all_of(pages.begin(), pages.end(), [this](int page) {
        // Requires the exact width, so a page drawn from a stretched image of another zoom doesn't
        // count as rendered.
        return m_cache.contains(page, pixelsFor(page).width());
    });
}

void ZavePDFCanvas::requestPages() {
    if (m_pages.empty())
        return;
    std::vector<int> order = pagesInView();
    if (order.empty())
        return;
    // Then the pages just ahead, and the one behind, so scrolling finds them drawn.
    const int last = order.back();
    const int first = order.front();
    // With pages 3 and 4 in view the order becomes 3, 4, 5, 6, 2, so what is on screen comes first
    // in the list of wishes.
    for (int page : {last + 1, last + 2, first - 1})
        if (page >= 0 && page < static_cast<int>(m_pages.size()))
            order.push_back(page);
    std::vector<ZavePDFPageRenderer::Wish> wishes;
    for (int page : order) {
        const QSize pixels = pixelsFor(page);
        if (!m_cache.contains(page, pixels.width()))
            wishes.push_back({page, pixels});
    }
    m_renderer.want(std::move(wishes));
}

void ZavePDFCanvas::paint(QPainter* painter) {
    const bool dark = m_appearance == QLatin1String("Dark");
    painter->fillRect(QRectF(0, 0, width(), height()), dark ? Qt::black : Qt::white);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page : pagesInView()) {
        const QRectF target = pageRect(page);
        const QSize pixels = pixelsFor(page);
        std::optional<QImage> image = m_cache.find(page, pixels.width());
        // After a zoom or resize the exact width may not be rendered yet. An image of another
        // width is stretched meanwhile, and a page with no image shows as blank paper.
        if (!image)
            image = m_cache.anyWidth(page);
        painter->fillRect(target, Qt::white);
        if (image)
            painter->drawImage(target, *image);
        if (dark) {
            // Dark reading: the page's colours inverted, white paper to black.
            painter->save();
            // Difference against white turns a channel value c into 255 - c, so 255 becomes 0 and
            // 30 becomes 225. The surrounding save and restore keep the mode from affecting the
            // next page's white fill.
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
            painter->fillRect(target, Qt::white);
            painter->restore();
        } else {
            painter->setPen(QColor(0, 0, 0, 40));
            painter->drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }
}

void ZavePDFCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!m_shownDocument)
        return;
    // Compared with the width last used for layout, not the old geometry, because it is the page
    // boxes that must fit.
    if (newGeometry.width() != m_laidOutWidth) {
        // A new width refits the pages and keeps the page that was shown.
        const int page = m_visiblePage.value_or(0);
        layoutPages();
        navigate(page);
    } else if (newGeometry.height() != oldGeometry.height()) {
        // A taller view lowers the furthest scroll position, so the current one may now lie past
        // the end.
        m_contentY = std::clamp(m_contentY, 0.0, maximumContentY());
        emit viewChanged();
        requestPages();
    }
}

void ZavePDFCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The connection belongs to the window the item was in. Clearing the flag as well makes
        // syncAutoScroll() see a change and connect to the new window.
        QObject::disconnect(m_frameConnection);
        m_autoScrollRunning = false;
        syncAutoScroll();
    }
}

// Can be called at any time: it compares whether scrolling should run with whether it does, and
// acts on a difference. Anything that affects one of these conditions should end in a call here.
void ZavePDFCanvas::syncAutoScroll() {
    const bool run = m_reader && m_reader->isAutoScrolling() && !m_swipe && document() && window()
                     && !m_pages.empty();
    if (run == m_autoScrollRunning)
        return;
    QObject::disconnect(m_frameConnection);
    m_autoScrollRunning = run;
    // With no previous frame the first step measures zero time, so a restart doesn't jump by the
    // length of the pause.
    m_lastFrame.reset();
    if (run) {
        // Each frame of the window moves the page by the time that passed since the last.
        m_frameConnection = connect(window(), &QQuickWindow::afterAnimating, this, &ZavePDFCanvas::frame);
        // An idle window draws no frames, so one is requested to start the chain; frame() requests
        // the next each time it goes on.
        window()->update();
    }
    emit autoScrollRunningChanged();
}

void ZavePDFCanvas::frame() {
    if (!m_autoScrollRunning)
        return;
    const auto now = common::Clock::shared().continuous();
    const auto previous = m_lastFrame.value_or(now);
    m_lastFrame = now;
    // The time is noted even during a drag, but the page is left to the pointer.
    if (!m_dragging) {
        // The cap keeps a stalled window from leaping ahead when it draws again. At a speed of 30,
        // a step of 0.02 seconds moves the page by 0.6.
        const double elapsed =
            std::chrono::duration<double>(std::min<std::chrono::nanoseconds>(now - previous, longestFrameStep)).count();
        const double bottom = maximumContentY();
        const double y = std::min(std::max(0.0, m_contentY) + elapsed * m_pointsPerSecond, bottom);
        setContentY(y);
        // Content that fits the view has its end at 0 and so finishes on the first frame. This
        // stops the canvas's side; the reader's own auto-scroll flag isn't changed here.
        if (y >= bottom - 0.1) {
            QObject::disconnect(m_frameConnection);
            m_autoScrollRunning = false;
            emit autoScrollRunningChanged();
            emit autoScrollFinished();
            return;
        }
    }
    if (window())
        window()->update();
}

void ZavePDFCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Exact pixel distances are used when the device gives them; otherwise one wheel notch, an
    // angle of 120, moves 48 units.
    const QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) / 120.0 * 48.0;
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(m_zoom * std::pow(1.1, event->angleDelta().y() / 120.0));
    } else if (m_swipe && std::abs(delta.x()) > std::abs(delta.y()) && m_zoom <= 1.02) {
        // A smaller sideways movement is swallowed: it neither turns the page nor scrolls.
        if (std::abs(delta.x()) >= 24)
            turnPage(delta.x() < 0 ? 1 : -1);
    } else {
        if (m_zoom > 1) {
            const double widest = m_pages.empty() ? 0 : m_pages[m_visiblePage.value_or(0)].size.width();
            // On a canvas 900 wide at zoom 2 the page is 1800 wide, so the sideways offset runs
            // from 0 to 900.
            m_contentX = std::clamp(m_contentX - delta.x(), 0.0, std::max(0.0, widest - width()));
        }
        scrollBy(-delta.y());
        // scrollBy() asks for no repaint when the vertical position stays the same, so a purely
        // sideways move needs this one.
        update();
    }
    event->accept();
}

void ZavePDFCanvas::mousePressEvent(QMouseEvent* event) {
    forceActiveFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_pressPoint = m_lastPoint = event->position();
    // Stops a surrounding item, such as a Flickable, from taking over the drag halfway.
    setKeepMouseGrab(true);
    event->accept();
}

void ZavePDFCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF step = event->position() - m_lastPoint;
    m_lastPoint = event->position();
    // On a fitted page in swipe mode, mostly sideways steps don't scroll; the release handler
    // judges them as a swipe.
    if (!m_swipe || m_zoom > 1.02 || std::abs(step.y()) > std::abs(step.x()))
        scrollBy(-step.y());
    event->accept();
}

void ZavePDFCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    setKeepMouseGrab(false);
    const QPointF moved = event->position() - m_pressPoint;
    // The whole movement must be long enough and clearly sideways. Moving by (-90, 40) turns to
    // the next page, as 90 exceeds both limits of 60; (-90, 70) doesn't, as 1.5 times 70 is 105.
    if (m_swipe && std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > 1.5 * std::abs(moved.y()))
        turnPage(moved.x() < 0 ? 1 : -1); // a swipe to the left turns to the next page
    m_lastFrame.reset(); // no jump after the touch
    event->accept();
}

void ZavePDFCanvas::keyPressEvent(QKeyEvent* event) {
    // A screen step leaves a tenth of the view as overlap: 720 for a height of 800, and at least
    // 40 on a very low canvas.
    const double screen = std::max(40.0, height() * 0.9);
    switch (event->key()) {
    case Qt::Key_Down: scrollBy(40); break;
    case Qt::Key_Up: scrollBy(-40); break;
    case Qt::Key_PageDown:
    case Qt::Key_Space: scrollBy(screen); break;
    case Qt::Key_PageUp: scrollBy(-screen); break;
    case Qt::Key_Home: setContentY(0); break;
    case Qt::Key_End: setContentY(maximumContentY()); break;
    case Qt::Key_Right: turnPage(1); break;
    case Qt::Key_Left: turnPage(-1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setZoom(m_zoom * 1.25); break;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); break;
    // Returns without reaching the accept below, so the base class decides what becomes of keys
    // not handled here.
    default: QQuickPaintedItem::keyPressEvent(event); return;
    }
    event->accept();
}
