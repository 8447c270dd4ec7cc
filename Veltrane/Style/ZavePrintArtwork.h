#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include "Veltrane/Style/ZaveKeptDrawing.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The printed-paper grain: a fixed scatter of specks, the same for the same size every time.
// Tiles of one size show the same grain, so each drawing is made once per size and colours and
// kept (see `image`); an item only shows the kept picture.
class ZaveGrainCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor light READ light WRITE setLight NOTIFY colorsChanged)
    Q_PROPERTY(QColor dark READ dark WRITE setDark NOTIFY colorsChanged)
    // Clips to a rounded rectangle of this radius (0: the plain rectangle).
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY colorsChanged)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QColor light, dark;
        double cornerRadius = 0;
    };
    // The specks of a canvas of `size`, in drawing order: even ones are light, odd ones dark.
    static std::vector<QRectF> specks(QSizeF size);
    // The grain as drawn for `look`: the size rounded to whole points, times the pixel ratio.
    // Made on first use and kept (within a bounded cache) for the same look.
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    // How many drawings are kept, for tests.
    static int cachedImages();

    explicit ZaveGrainCanvas(QQuickItem* parent = nullptr);

    QColor light() const { return m_light; }
    void setLight(const QColor& c);
    QColor dark() const { return m_dark; }
    void setDark(const QColor& c);

signals:
    void colorsChanged();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveGrainCanvas>(look()); }

private:
    Look look() const;
    QColor m_light, m_dark;
    double m_cornerRadius = 0;
};

// The printed-paper face behind the home tiles: its colour and, unless the face is flat, a
// faint diagonal wash from `washFrom` to `washTo`, clipped to rounded corners. Three tiles of a
// size show it, so like the grain each look is drawn once and kept.
class ZavePrintFaceCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QColor washFrom MEMBER m_washFrom NOTIFY changed)
    Q_PROPERTY(QColor washTo MEMBER m_washTo NOTIFY changed)
    Q_PROPERTY(bool flat MEMBER m_flat NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QColor color, washFrom, washTo;
        bool flat = false;
        double cornerRadius = 10;
    };
    // The face as drawn for `look` (the size rounded to whole points, times the pixel ratio),
    // made on first use and kept for the same look.
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZavePrintFaceCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZavePrintFaceCanvas>(look()); }

private:
    Look look() const;
    QColor m_color, m_washFrom, m_washTo;
    bool m_flat = false;
    double m_cornerRadius = 10;
};

// The record-sleeve illustration of the practice home: a grooved disc and a red record.
// Drawn once per size and colours and kept.
class ZaveSleeveCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor ink MEMBER m_ink NOTIFY colorsChanged)
    Q_PROPERTY(QColor darkInk MEMBER m_darkInk NOTIFY colorsChanged)
    Q_PROPERTY(QColor red MEMBER m_red NOTIFY colorsChanged)
    Q_PROPERTY(QColor gold MEMBER m_gold NOTIFY colorsChanged)
    Q_PROPERTY(QColor teal MEMBER m_teal NOTIFY colorsChanged)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QColor ink, darkInk, red, gold, teal;
    };
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveSleeveCanvas(QQuickItem* parent = nullptr);

signals:
    void colorsChanged();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveSleeveCanvas>(look()); }

private:
    Look look() const;
    QColor m_ink, m_darkInk, m_red, m_gold, m_teal;
};

// The drawn record symbol: rings around a centre dot. Drawn once per size, colour and ring
// count and kept.
class ZaveRecordMarkCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(int rings MEMBER m_rings NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QColor color;
        int rings = 0;
    };
    // Radii of the rings, outermost first, for a canvas whose smaller side is `m`.
    // A negative count draws no rings.
    static std::vector<double> ringRadii(int rings, double m);
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveRecordMarkCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveRecordMarkCanvas>(look()); }

private:
    Look look() const;
    QColor m_color;
    int m_rings = 0;
};
