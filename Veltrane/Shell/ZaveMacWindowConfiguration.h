#pragma once

// How each window of the app sets itself up: title and size limits; the main window is capped
// in width and fitted to its screen once; a tool window opens beside the main window (or where
// the user left it, clamped back onto the screen), keeps the main window visible next to it and
// remembers every later move in the settings.

#include "Common/Clock.h"
#include "Veltrane/Model/ZaveTool.h"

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
inline constexpr double topMargin = 28;
inline constexpr double mainWidthCap = 952;
inline constexpr double mainHeightCap = 10000;
inline constexpr double mainSideMargin = 24;
inline constexpr double fallbackMainMinimumWidth = 820;
inline constexpr std::chrono::milliseconds positionPollInterval{500};

// A tool window's fixed size: both its minimum and its maximum.
QSize toolWindowSize(ZaveTool tool);

// The settings key of a tool window's remembered top-left corner.
QString positionKey(const QString& toolRawValue);
// The remembered corner, when the entry is a map with finite numbers "x" and "y".
std::optional<QPointF> storedPosition(const QString& key);
void storePosition(const QString& key, QPointF corner);

// The main window's frame once fitted to a screen: at most `width` wide and the screen's width
// less both side margins, at least the margin away from either screen edge.
QRectF fitMainWindow(const QRectF& frame, const QRectF& screen, double width = mainWidthCap);

struct Placement {
    QRectF tool;
    // Where the main window moves to stay visible; none: it stays.
    std::optional<QRectF> main;
};
// Where a tool window of `size` opens: beside `mainFrame` (or at `stored`), clamped into
// `screen`; when it would cover the main window and the screen holds both, the main window
// moves beside it. Without a main window the tool window is its own anchor.
Placement placeToolWindow(const QRectF& screen, const QRectF& anchorFrame, bool anchorIsTool, QSizeF size,
                          std::optional<QPointF> stored, double mainMinimumWidth);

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
    // One tick of the position saver: writes the corner when the frame has changed.
    void savePosition();

    // The most recently configured main window.
    static QQuickWindow* mainWindow();

private:
    void fitMain();
    void placeTool();
    void pollPosition();

    QPointer<QQuickWindow> m_window;
    QString m_title;
    QSize m_minimumSize;
    std::optional<QSize> m_maximumSize;
    std::optional<QString> m_positionKey;
    common::Clock& m_clock;
    bool m_configured = false;
    std::optional<QRectF> m_lastFrame;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
