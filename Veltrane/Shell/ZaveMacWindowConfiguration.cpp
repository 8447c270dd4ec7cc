/*
 * Sizes and places the main window and the tool windows, and remembers where each tool window was
 * left. The geometry is computed by plain functions on rectangles, and the configuration object
 * applies the results to a real window. A configuration without a maximum size is the main
 * window's: it registers that window in a shared slot, which tool windows then use as their
 * anchor. Configuring sets the limits at once and defers placement to the event loop; placing a
 * tool window also starts the polling that stores its corner.
 */
#include "Veltrane/Shell/ZaveMacWindowConfiguration.h"

#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace zavewindows {

QSize toolWindowSize(ZaveTool tool) {
    switch (tool) {
    case ZaveTool::tune: return {520, 620};
    case ZaveTool::mixer: return {640, 740};
    case ZaveTool::tempo: return {480, 680};
    default: return {620, 740};
    }
}

QString positionKey(const QString& toolRawValue) { return QStringLiteral("mac.toolWindow.position.") + toolRawValue; }

namespace {
std::optional<double> finiteNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}
} // namespace

// Both coordinates must be valid; a half-readable entry counts as no stored position.
std::optional<QPointF> storedPosition(const QString& key) {
    const QVariant entry = QSettings().value(key);
    if (entry.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const auto x = finiteNumber(map.value(QStringLiteral("x")));
    const auto y = finiteNumber(map.value(QStringLiteral("y")));
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

void storePosition(const QString& key, QPointF corner) {
    QSettings().setValue(key, QVariantMap{{QStringLiteral("x"), corner.x()}, {QStringLiteral("y"), corner.y()}});
}

// Top and height pass through unchanged. The width is first cut to leave both margins, so the
// right-hand limit below cannot fall left of the left-hand one.
QRectF fitMainWindow(const QRectF& frame, const QRectF& screen, double width) {
    width = std::min(width, screen.width() - 2 * mainSideMargin);
    double x = std::max(frame.left(), screen.left() + mainSideMargin);
    x = std::min(screen.right() - width - mainSideMargin, x);
    return {x, frame.top(), width, frame.height()};
}

// Tries right of the anchor, then left, unless a stored corner overrides both. Suppose a gap of
// 10, a screen 1440 wide, a main window at x 100 and 1000 wide, and a tool 520 wide. The right
// side would end at 1630, the left side starts at -430, and clamping gives 0. The tool now covers
// the main window, so with a minimum of 600 the main window moves to x 530 with width 910.
Placement placeToolWindow(const QRectF& screen, const QRectF& anchorFrame, bool anchorIsTool, QSizeF size,
                          std::optional<QPointF> stored, double mainMinimumWidth) {
    const double w = size.width();
    const double h = size.height();
    const QRectF& m = anchorFrame;
    const QRectF& s = screen;
    double x = m.right() + windowGap;
    double y = m.top();
    if (x + w > s.right())
        x = m.left() - w - windowGap;
    if (stored) {
        x = stored->x();
        y = stored->y();
    }
    // Inside the screen horizontally, the top below the margin, the bottom inside when it fits.
    x = std::min(std::max(s.right() - w, s.left()), std::max(x, s.left()));
    // The inner maximum keeps the upper limit from dropping below the lower one. A tool taller
    // than the screen therefore keeps its top visible and runs off the bottom.
    y = std::min(std::max(s.bottom() - h, s.top() + topMargin), std::max(y, s.top() + topMargin));

    Placement placement;
    // Widened by the gap so that standing too close counts as overlap. A tool exactly one gap away
    // only touches the edge, which does not intersect.
    const QRectF widened(m.left() - windowGap, m.top(), m.width() + 2 * windowGap, m.height());
    if (!anchorIsTool && QRectF(x, y, w, h).intersects(widened) && s.width() >= w + mainMinimumWidth + windowGap) {
        double right = s.right() - (x + w) - windowGap;
        double left = x - s.left() - windowGap;
        // Neither side has room, so the tool goes to the screen edge nearer its centre. The width
        // check above ensures that the main window's minimum then fits on the other side.
        if (mainMinimumWidth > std::max(left, right)) {
            x = s.center().x() > x + w / 2 ? s.left() : s.right() - w;
            right = s.right() - (x + w) - windowGap;
            left = x - s.left() - windowGap;
        }
        double mainX = 0;
        double mainWidth = 0;
        // The left side is preferred when it is wide enough. The main window may shrink to the
        // free width but never grows.
        if (left >= mainMinimumWidth) {
            mainWidth = std::min(left, m.width());
            mainX = std::max(x - windowGap - mainWidth, s.left());
        } else {
            mainWidth = std::min(right, m.width());
            mainX = x + w + windowGap;
        }
        placement.main = QRectF(mainX, m.top(), mainWidth, m.height());
    }
    placement.tool = QRectF(x, y, w, h);
    return placement;
}

} // namespace zavewindows

namespace zavewindowconfiguration {
// Shared by all configurations and returned by reference so that it can be assigned. The guarded
// pointer turns null when the window is destroyed.
QPointer<QQuickWindow>& mainWindowSlot() {
    static QPointer<QQuickWindow> window;
    return window;
}

// As a QRectF, right() and bottom() are the true edges; those of a QRect lie one less.
QRectF frameOf(const QQuickWindow& window) { return QRectF(window.geometry()); }

QRectF screenOf(const QQuickWindow& window) {
    const QScreen* screen = window.screen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

// The window's own size limits win over a requested size, as a window manager's would.
void requestFrame(QQuickWindow& window, const QRectF& frame) {
    // The maximum is applied last and wins if the two limits conflict.
    const QSize size = frame.size().toSize().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
    window.setGeometry(QRect(frame.topLeft().toPoint(), size));
}
} // namespace zavewindowconfiguration

namespace zwc = zavewindowconfiguration;

// The window becomes the parent, so the configuration is destroyed with it.
ZaveMacWindowConfiguration::ZaveMacWindowConfiguration(QQuickWindow* window, QString title, QSize minimumSize,
                                                       std::optional<QSize> maximumSize,
                                                       std::optional<QString> positionKey, common::Clock& clock)
    : QObject(window), m_window(window), m_title(std::move(title)), m_minimumSize(minimumSize),
      m_maximumSize(maximumSize), m_positionKey(std::move(positionKey)), m_clock(clock) {}

// The polling coroutine shares this flag and may wake after the object is gone.
ZaveMacWindowConfiguration::~ZaveMacWindowConfiguration() { *m_alive = false; }

QQuickWindow* ZaveMacWindowConfiguration::mainWindow() { return zwc::mainWindowSlot(); }

void ZaveMacWindowConfiguration::configure() {
    if (!m_window || m_configured)
        return;
    m_configured = true;
    m_window->setMinimumSize(m_minimumSize);
    if (m_maximumSize)
        m_window->setMaximumSize(*m_maximumSize);
    m_window->setTitle(m_title);
    QPointer<ZaveMacWindowConfiguration> self(this);
    if (!m_maximumSize) {
        // Registered at once, not in the deferred call, so a tool window placed later finds its
        // anchor.
        zwc::mainWindowSlot() = m_window;
        m_window->setMaximumSize(QSize(int(zavewindows::mainWidthCap), int(zavewindows::mainHeightCap)));
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->fitMain();
        });
    } else {
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->placeTool();
        });
    }
}

void ZaveMacWindowConfiguration::fitMain() {
    if (!m_window)
        return;
    const QRectF frame = zwc::frameOf(*m_window);
    const QRectF screen = zwc::screenOf(*m_window);
    if (frame.width() <= 0 || screen.width() <= 0)
        return;
    zwc::requestFrame(*m_window, zavewindows::fitMainWindow(frame, screen));
}

void ZaveMacWindowConfiguration::placeTool() {
    if (!m_window || !m_positionKey || !m_maximumSize)
        return;
    const QString key = zavewindows::positionKey(*m_positionKey);
    QQuickWindow* mainWindow = zwc::mainWindowSlot();
    // Without a main window the tool anchors on itself; placeToolWindow is told so and then leaves
    // the main frame empty.
    QQuickWindow* anchor = mainWindow ? mainWindow : m_window.data();
    // The anchor's screen: a stored corner from a monitor that is gone comes back onto it.
    const QRectF screen = zwc::screenOf(*anchor);
    const double mainMinimum = anchor->minimumWidth() > 0 ? anchor->minimumWidth() : zavewindows::fallbackMainMinimumWidth;
    const zavewindows::Placement placement =
        zavewindows::placeToolWindow(screen, zwc::frameOf(*anchor), anchor == m_window, QSizeF(*m_maximumSize),
                                     zavewindows::storedPosition(key), mainMinimum);
    if (placement.main)
        zwc::requestFrame(*anchor, *placement.main);
    zwc::requestFrame(*m_window, placement.tool);
    pollPosition();
}

void ZaveMacWindowConfiguration::savePosition() {
    if (!m_window || !m_positionKey)
        return;
    const QRectF frame = zwc::frameOf(*m_window);
    if (frame.isEmpty())
        return;
    // An unchanged frame is not written again, which spares the settings a write at each poll.
    if (m_lastFrame && *m_lastFrame == frame)
        return;
    m_lastFrame = frame;
    zavewindows::storePosition(zavewindows::positionKey(*m_positionKey), frame.topLeft());
}

// Polls on the app's clock for as long as the configuration lives.
void ZaveMacWindowConfiguration::pollPosition() {
    // Everything is passed as a parameter because those are copied into the coroutine's frame,
    // while captures would die with the temporary lambda. The clock is held by reference and must
    // outlive the last sleep.
    [](std::shared_ptr<bool> alive, ZaveMacWindowConfiguration* self, common::Clock& clock) -> QCoro::Task<> {
        while (*alive) {
            co_await clock.sleep(zavewindows::positionPollInterval);
            // The object may have been destroyed during the sleep, so the flag is checked again
            // before `self` is used.
            if (!*alive)
                co_return;
            self->savePosition();
        }
    }(m_alive, this, m_clock);
}
