#pragma once

// How each window of the app sets itself up: title and size limits; the main window is fitted
// to its screen once (it may still be maximised); a tool window opens beside the main window on
// a screen where it fits (or where the user left it, clamped back onto a screen), never over the
// main window's menu bar and never on top of another tool window, and remembers every later
// move in the settings. Every rectangle here is a window's frame, its title bar included.

#include "Common/Clock.h"
#include "Veltrane/Model/ZaveTool.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QQuickWindow;

namespace zavewindows {

inline constexpr double windowGap = 12;
// How far a tool window steps aside from another one's corner.
inline constexpr double cascadeStep = 28;
// The menu bar's height where the main window cannot say.
inline constexpr double fallbackMenuBottom = 40;
inline constexpr double mainFittedWidth = 952;
inline constexpr double mainSideMargin = 24;
inline constexpr std::chrono::milliseconds positionPollInterval{500};

// A tool window's size: its minimum, and its maximum unless it grows.
QSize toolWindowSize(ZaveTool tool);
// Whether the tool's window may be made larger than its size (All Tools: its tiles widen and
// its page shows more at once).
bool toolWindowGrows(ZaveTool tool);

// The settings key of a tool window's remembered top-left corner.
QString positionKey(const QString& toolRawValue);
// The remembered corner, when the entry is a map with finite numbers "x" and "y".
std::optional<QPointF> storedPosition(const QString& key);
void storePosition(const QString& key, QPointF corner);

// The main window's frame once fitted to a screen: at most `width` wide and the screen's width
// less both side margins, at least the margin away from either screen edge, its title bar
// inside the screen.
QRectF fitMainWindow(const QRectF& frame, const QRectF& screen, double width = mainFittedWidth);

struct ToolWindowRequest {
    // The screens' usable areas.
    QList<QRectF> screens;
    QRectF main;
    // From the main frame's top to the bottom of its menu bar: a tool window never covers it.
    double mainMenuBottom = 0;
    QSizeF size;
    // Where the user left this tool window.
    std::optional<QPointF> stored;
    // The tool windows already open.
    QList<QRectF> others;
};
// Where a tool window opens. A remembered corner is kept, clamped onto the screen that holds
// it (or the main window's). Otherwise: right of the main window, then left of it, on its
// screen; then beside it on another screen where the window fits; else over the main window's
// far side below its menu bar. A window never opens where another tool window's corner is.
QRectF placeToolWindow(const ToolWindowRequest& request);

} // namespace zavewindows

// The configuration a window carries for its lifetime. A window is configured once; a tool
// window then polls its frame and writes a changed corner to the settings.
class ZaveMacWindowConfiguration : public QObject {
    Q_OBJECT
public:
    ZaveMacWindowConfiguration(QQuickWindow* window, QString title, QSize minimumSize,
                               std::optional<QSize> maximumSize, std::optional<QString> positionKey,
                               common::Clock& clock = common::Clock::shared());
    ~ZaveMacWindowConfiguration() override;

    // Title and size limits now; the fit or the placement on the next turn of the event loop.
    void configure();
    // Before configure(): a tool window opens at its size and may then be made larger.
    void setGrows(bool grows) { m_grows = grows; }
    // One tick of the position saver: writes the corner when the frame has changed.
    void savePosition();

    // The most recently configured main window.
    static QQuickWindow* mainWindow();

private:
    void fitMain();
    void placeTool();
    // Moves the window so that its frame is `frame`.
    void requestFrame(const QRectF& frame);
    void pollPosition();

    QPointer<QQuickWindow> m_window;
    QString m_title;
    QSize m_minimumSize;
    std::optional<QSize> m_maximumSize;
    std::optional<QString> m_positionKey;
    common::Clock& m_clock;
    bool m_configured = false;
    bool m_grows = false;
    std::optional<QRectF> m_lastFrame;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
