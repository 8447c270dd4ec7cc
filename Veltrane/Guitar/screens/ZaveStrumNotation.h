#pragma once

// Strum and gate notation drawn natively behind the render payload a notation page would
// take: the view builds the payload (one compact JSON object per change), the drawing
// "applies" it (reads it back, as the page would) and paints it, and a still image can be
// taken of the result.

#include "Veltrane/Audio/ZaveRhythmVisualState.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

namespace strumnotation {

// The bar data and the choices of one drawing.
struct Input {
    std::vector<int> A;
    std::vector<int> B;
    QString current;
    QString subdivision;
    QStringList articulationA;
    QStringList articulationB;
    std::optional<std::vector<int>> gatePattern;
    QString display;
    bool showsCounts = true;
    std::optional<QString> notationPattern;
    bool capturing = false;
    bool transportRunning = false;
    ZaveRhythmVisualState visual;
};

// The compact render payload, or "{}" when it cannot be written.
QByteArray payload(const Input& input);

// The height a gate notation proposes for a width (none for anything else).
std::optional<double> proposedHeight(const Input& input, double width);

// The colours the drawing takes from the theme.
struct Colours {
    QColor ink{0xEA, 0xD9, 0xBB};
    QColor muted{0x9F, 0xA9, 0x96};
    QColor accent{0xCB, 0x52, 0x27};
    QColor playing{0xDC, 0x9C, 0x2F};
};

// A payload read back as the page reads it.
class Drawing {
public:
    // Throws common::DecodingError for a payload it cannot read.
    static Drawing apply(const QByteArray& payload);

    void paint(QPainter& painter, double width, double height, const Colours& colours) const;
    // The drawing alone on a transparent image of this width.
    QImage image(int width, int height, const Colours& colours) const;

    bool isGate() const { return m_gate; }
    const std::vector<int>& hits() const { return m_hits; }

private:
    void paintNotation(QPainter& painter, double width, double height, const Colours& colours) const;
    void paintMotion(QPainter& painter, double width, double height, const Colours& colours) const;

    bool m_gate = false;
    bool m_sixteenths = true;
    bool m_counts = true;
    bool m_motion = false;
    bool m_running = false;
    double m_phase = 0;
    QString m_bar;
    std::vector<int> m_hits;            // 16 values, 1 for a stroke or an open step
    std::vector<QString> m_articulation; // 16 values
};

} // namespace strumnotation
