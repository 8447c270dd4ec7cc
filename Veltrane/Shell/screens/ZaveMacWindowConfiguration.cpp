#include "Veltrane/Shell/screens/ZaveMacWindowConfiguration.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResizeEvent>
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

bool toolWindowGrows(ZaveTool tool) { return tool == ZaveTool::allTools; }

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

QRectF fitMainWindow(const QRectF& frame, const QRectF& screen, double width) {
    width = std::min(width, screen.width() - 2 * mainSideMargin);
    double x = std::max(frame.left(), screen.left() + mainSideMargin);
    x = std::min(screen.right() - width - mainSideMargin, x);
    // The title bar stays on the screen, where it can be dragged.
    const double height = std::min(frame.height(), screen.height());
    const double y = std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - height));
    return {x, y, width, height};
}

namespace {

QRectF clampInto(QRectF r, const QRectF& s) {
    r.moveLeft(std::clamp(r.left(), s.left(), std::max(s.left(), s.right() - r.width())));
    r.moveTop(std::clamp(r.top(), s.top(), std::max(s.top(), s.bottom() - r.height())));
    return r;
}

bool inside(const QRectF& r, const QRectF& s) {
    return r.left() >= s.left() && r.top() >= s.top() && r.right() <= s.right() && r.bottom() <= s.bottom();
}

// Another tool window's corner sits here: the new one would hide it.
bool clashes(const QRectF& r, const QList<QRectF>& others) {
    return std::any_of(others.begin(), others.end(), [&](const QRectF& o) {
        return std::abs(o.left() - r.left()) < cascadeStep && std::abs(o.top() - r.top()) < cascadeStep;
    });
}

double overlapArea(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

} // namespace

QRectF placeToolWindow(const ToolWindowRequest& request) {
    const QSizeF size = request.size;
    const QRectF& m = request.main;
    if (request.screens.isEmpty())
        return {request.stored.value_or(m.topLeft()), size};
    // The main window's screen: the one holding most of it.
    QRectF home = request.screens.front();
    for (const QRectF& s : request.screens)
        if (overlapArea(s, m) > overlapArea(home, m))
            home = s;

    if (request.stored) {
        QRectF screen = home;
        for (const QRectF& s : request.screens)
            if (s.contains(*request.stored))
                screen = s;
        return clampInto({*request.stored, size}, screen);
    }

    // Beside the main window, tops aligned, stepping down past other tool windows.
    const auto besides = [&](QRectF r, const QRectF& screen) -> std::optional<QRectF> {
        for (int step = 0; step < 8; ++step, r.translate(0, cascadeStep)) {
            if (!inside(r, screen))
                return std::nullopt;
            if (!clashes(r, request.others))
                return r;
        }
        return std::nullopt;
    };
    const double top = std::max(m.top(), home.top());
    if (auto r = besides({QPointF(m.right() + windowGap, top), size}, home))
        return *r;
    if (auto r = besides({QPointF(m.left() - windowGap - size.width(), top), size}, home))
        return *r;

    // Another screen where the window fits whole, the nearest first.
    QList<QRectF> others;
    for (const QRectF& s : request.screens)
        if (s != home && s.width() >= size.width() && s.height() >= size.height())
            others.append(s);
    std::sort(others.begin(), others.end(), [&](const QRectF& a, const QRectF& b) {
        return std::abs(a.center().x() - m.center().x()) < std::abs(b.center().x() - m.center().x());
    });
    for (const QRectF& s : others) {
        const double x = s.center().x() >= m.center().x() ? s.left() + windowGap : s.right() - windowGap - size.width();
        const QRectF r = clampInto({QPointF(x, std::max(m.top(), s.top() + windowGap)), size}, s);
        if (auto placed = besides(r, s))
            return *placed;
    }

    // No room beside it: over the main window's far side, below its menu bar, so the menus and
    // the near end of the transport stay in reach.
    const bool mainOnLeft = m.center().x() <= home.center().x();
    QRectF r({mainOnLeft ? home.right() - size.width() : home.left(), m.top() + request.mainMenuBottom}, size);
    r = clampInto(r, home);
    for (int step = 0; step < 8 && clashes(r, request.others); ++step) {
        const QRectF next = r.translated(mainOnLeft ? -cascadeStep : cascadeStep, cascadeStep);
        if (!inside(next, home))
            break;
        r = next;
    }
    return r;
}

} // namespace zavewindows

namespace zavewindowconfiguration {
QPointer<QQuickWindow>& mainWindowSlot() {
    static QPointer<QQuickWindow> window;
    return window;
}

QList<QPointer<QQuickWindow>>& toolWindows() {
    static QList<QPointer<QQuickWindow>> windows;
    return windows;
}

QRectF frameOf(const QQuickWindow& window) { return QRectF(window.frameGeometry()); }

QRectF screenOf(const QQuickWindow& window) {
    const QScreen* screen = window.screen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

QList<QRectF> screens() {
    QList<QRectF> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(QRectF(screen->availableGeometry()));
    return areas;
}

// The title bar and borders the window manager draws; before a window is mapped, those of the
// main window, which the same manager decorates.
QMargins marginsOf(const QQuickWindow& window) {
    const QMargins own = window.frameMargins();
    if (!own.isNull())
        return own;
    const QQuickWindow* main = mainWindowSlot();
    return main ? main->frameMargins() : QMargins();
}

// From the main frame's top to below its menu bar.
double menuBottomOf(const QQuickWindow& window) {
    const auto* bar = window.property("menuBar").value<QQuickItem*>();
    const double barHeight = bar && bar->isVisible() ? bar->height() : zavewindows::fallbackMenuBottom;
    return window.frameMargins().top() + barHeight;
}
} // namespace zavewindowconfiguration

namespace zwc = zavewindowconfiguration;

namespace {
// The largest side Qt gives a window (its own "no maximum").
constexpr int unlimitedSide = (1 << 24) - 1;
} // namespace

ZaveMacWindowConfiguration::ZaveMacWindowConfiguration(QQuickWindow* window, QString title, QSize minimumSize,
                                                       std::optional<QSize> maximumSize,
                                                       std::optional<QString> positionKey, common::Clock& clock)
    : QObject(window), m_window(window), m_title(std::move(title)), m_minimumSize(minimumSize),
      m_maximumSize(maximumSize), m_positionKey(std::move(positionKey)), m_clock(clock) {}

ZaveMacWindowConfiguration::~ZaveMacWindowConfiguration() { *m_alive = false; }

QQuickWindow* ZaveMacWindowConfiguration::mainWindow() { return zwc::mainWindowSlot(); }

void ZaveMacWindowConfiguration::configure() {
    if (!m_window || m_configured)
        return;
    m_configured = true;
    m_window->setMinimumSize(m_minimumSize);
    if (m_maximumSize)
        m_window->setMaximumSize(m_grows ? QSize(unlimitedSide, unlimitedSide) : *m_maximumSize);
    m_window->setTitle(m_title);
    QPointer<ZaveMacWindowConfiguration> self(this);
    if (!m_maximumSize) {
        // No maximum: the main window may be maximised. It is fitted once it is on screen, when
        // the window manager has placed it and its title bar is known.
        zwc::mainWindowSlot() = m_window;
        // Given its fitted size before it first shows, so its first frame is laid out at the
        // size it keeps; where it goes waits for the window manager.
        if (!m_window->isVisible()) {
            const QRectF screen = zwc::screenOf(*m_window);
            if (screen.width() > 0) {
                const QSizeF fitted = zavewindows::fitMainWindow(zwc::frameOf(*m_window), screen).size();
                const QSize before = m_window->size();
                m_window->resize(fitted.toSize().expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize()));
                // A window not yet on screen takes a new size without the resize event that lays
                // its content out; without it the shell would be made at the old size and laid
                // out again in its first frame.
                if (!m_window->handle() && m_window->size() != before) {
                    QResizeEvent resized(m_window->size(), before);
                    QCoreApplication::sendEvent(m_window, &resized);
                }
            }
        }
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_window, &QQuickWindow::frameSwapped, this, [self, once] {
            disconnect(*once);
            if (self)
                self->fitMain();
        });
    } else {
        zwc::toolWindows().removeIf([](const QPointer<QQuickWindow>& w) { return w.isNull(); });
        zwc::toolWindows().append(m_window);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->placeTool();
        });
    }
}

void ZaveMacWindowConfiguration::requestFrame(const QRectF& frame) {
    if (!m_window)
        return;
    const QMargins margins = zwc::marginsOf(*m_window);
    // The window's own size limits win over a requested size, as a window manager's would.
    const QSize client = frame.size().toSize().shrunkBy(margins).expandedTo(m_window->minimumSize()).boundedTo(
        m_window->maximumSize());
    m_window->setGeometry(QRect(frame.topLeft().toPoint() + QPoint(margins.left(), margins.top()), client));
}

void ZaveMacWindowConfiguration::fitMain() {
    if (!m_window || m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRectF frame = zwc::frameOf(*m_window);
    const QRectF screen = zwc::screenOf(*m_window);
    if (frame.width() <= 0 || screen.width() <= 0)
        return;
    const QMargins margins = m_window->frameMargins();
    const double width = zavewindows::mainFittedWidth + margins.left() + margins.right();
    const QRectF fitted = zavewindows::fitMainWindow(frame, screen, width);
    if (fitted != frame)
        requestFrame(fitted);
}

void ZaveMacWindowConfiguration::placeTool() {
    if (!m_window || !m_positionKey || !m_maximumSize)
        return;
    zavewindows::ToolWindowRequest request;
    request.screens = zwc::screens();
    const QMargins margins = zwc::marginsOf(*m_window);
    request.size = QSizeF(m_maximumSize->grownBy(margins));
    request.stored = zavewindows::storedPosition(zavewindows::positionKey(*m_positionKey));
    QQuickWindow* mainWindow = zwc::mainWindowSlot();
    if (mainWindow && mainWindow->isVisible()) {
        request.main = zwc::frameOf(*mainWindow);
        request.mainMenuBottom = zwc::menuBottomOf(*mainWindow);
    } else {
        request.main = zwc::frameOf(*m_window);
        request.screens = {zwc::screenOf(*m_window)};
    }
    for (const auto& other : zwc::toolWindows())
        if (other && other != m_window && other->isVisible())
            request.others.append(zwc::frameOf(*other));
    requestFrame(zavewindows::placeToolWindow(request));
    pollPosition();
}

void ZaveMacWindowConfiguration::savePosition() {
    if (!m_window || !m_positionKey)
        return;
    const QRectF frame = zwc::frameOf(*m_window);
    if (frame.isEmpty())
        return;
    if (m_lastFrame && *m_lastFrame == frame)
        return;
    m_lastFrame = frame;
    zavewindows::storePosition(zavewindows::positionKey(*m_positionKey), frame.topLeft());
}

// Polls on the app's clock for as long as the configuration lives.
void ZaveMacWindowConfiguration::pollPosition() {
    [](std::shared_ptr<bool> alive, ZaveMacWindowConfiguration* self, common::Clock& clock) -> QCoro::Task<> {
        while (*alive) {
            co_await clock.sleep(zavewindows::positionPollInterval);
            if (!*alive)
                co_return;
            self->savePosition();
        }
    }(m_alive, this, m_clock);
}
