#pragma once

#include <QColor>
#include "Veltrane/Style/ZaveKeptDrawing.h"
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

// The seven-segment digits of the console tempo readout. Segments: 0 top, 1 upper left,
// 2 upper right, 3 middle, 4 lower left, 5 lower right, 6 bottom. Each tempo is drawn once per
// size and colour and kept.
class ZaveTempoDigits : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int bpm READ bpm WRITE setBpm NOTIFY bpmChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        int bpm = 0;
        QColor color;
    };
    struct Bar {
        QRectF rect;
        double radius;
        bool lit;
    };

    // The lit segments of each digit 0-9.
    static const std::array<std::vector<int>, 10>& sets();
    // The decimal digits of `bpm`; a minus sign is skipped.
    static std::vector<int> digits(int bpm);
    // Every bar of every digit in a canvas of `size`, digit by digit, segments 0-6.
    static std::vector<Bar> bars(int bpm, QSizeF size);

    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveTempoDigits(QQuickItem* parent = nullptr);

    int bpm() const { return m_bpm; }
    void setBpm(int bpm);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void bpmChanged();
    void colorChanged();

protected:
    std::function<QImage()> drawer() const override {
        return drawerOf<ZaveTempoDigits>(Look{size(), pixelRatio(), m_bpm, m_color});
    }

private:
    int m_bpm = 0;
    QColor m_color = QColor(255, 159, 10);
};
