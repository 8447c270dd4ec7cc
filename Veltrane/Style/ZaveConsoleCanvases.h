#pragma once

#include <QColor>
#include <QImage>
#include "Veltrane/Style/ZaveKeptDrawing.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// One keycap: the ivory artwork stretched through its cap insets, tinted for green and dark
// caps, lit when active, with its drop shadow. The canvas reaches `shadowMargin` beyond the
// key on every side so the shadow has room; the key fills the rest.
// A screen shows dozens of keycaps of a few sizes and states, so each drawing is made once per
// size, state and colours and kept (see `image`); an item only shows the kept picture.
class ZaveKeycapCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active MEMBER m_active NOTIFY changed)
    Q_PROPERTY(bool green MEMBER m_green NOTIFY changed)
    Q_PROPERTY(bool dark MEMBER m_dark NOTIFY changed)
    Q_PROPERTY(QColor accent MEMBER m_accent NOTIFY changed)
    Q_PROPERTY(QColor gold MEMBER m_gold NOTIFY changed)
    Q_PROPERTY(double shadowMargin MEMBER m_shadowMargin NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        bool active = false, green = false, dark = false;
        QColor accent, gold;
        double shadowMargin = 4;
    };
    // The keycap as drawn for `look`: the item's size rounded to whole points, times the pixel
    // ratio. Made on first use and kept (within a bounded cache) for the same look.
    static QImage image(const Look& look);
    // Draws the keycap of `look` with `painter` (its geometry follows the exact size).
    static void paint(QPainter* painter, const Look& look);
    // How many drawings are kept, for tests.
    static int cachedImages();

    explicit ZaveKeycapCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveKeycapCanvas>(look()); }

private:
    Look look() const;
    bool m_active = false, m_green = false, m_dark = false;
    QColor m_accent, m_gold;
    double m_shadowMargin = 4;
};

// An equipment surface: a rounded area of a base colour with the theme's material over it
// at 68 % (the slate on Black, the charcoal texture on Walnut), a bevelled border on the
// consoles and a soft shadow. Like the keycap it reaches `shadowMargin` beyond its area, and
// like it each look is drawn once and kept.
class ZaveSurfaceCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor base MEMBER m_base NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)
    // "slate", "charcoal" or "" for none.
    Q_PROPERTY(QString material MEMBER m_material NOTIFY changed)
    Q_PROPERTY(bool bevel MEMBER m_bevel NOTIFY changed)
    Q_PROPERTY(QColor bevelBottom MEMBER m_bevelBottom NOTIFY changed)
    Q_PROPERTY(double shadowOpacity MEMBER m_shadowOpacity NOTIFY changed)
    Q_PROPERTY(double shadowMargin MEMBER m_shadowMargin NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QColor base, bevelBottom;
        double cornerRadius = 4;
        QString material;
        bool bevel = false;
        double shadowOpacity = 0;
        double shadowMargin = 4;
    };
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveSurfaceCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveSurfaceCanvas>(look()); }

private:
    Look look() const;
    QColor m_base, m_bevelBottom;
    double m_cornerRadius = 4;
    QString m_material;
    bool m_bevel = false;
    double m_shadowOpacity = 0;
    double m_shadowMargin = 4;
};

// The Black Console slate: a near-black fill with a hairline every 3 points. It lies behind
// whole pages, so it is drawn once per size and kept.
class ZaveSlateCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    // Clips to a rounded rectangle of this radius (0: the plain rectangle).
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        double cornerRadius = 0;
    };
    // The heights of the hairlines of a face `height` points tall (both ends included).
    static std::vector<double> hairlines(double height);
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveSlateCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveSlateCanvas>(look()); }

private:
    Look look() const { return {size(), pixelRatio(), m_cornerRadius}; }
    double m_cornerRadius = 0;
};

// A panel texture ("ConsoleCharcoalPanel" or "ConsoleCreamPanel"), tiled, never scaled.
// An unknown name draws nothing. Drawn once per size and kept.
class ZaveTextureCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString texture MEMBER m_texture NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QString texture;
        double cornerRadius = 0;
    };
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveTextureCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveTextureCanvas>(look()); }

private:
    Look look() const { return {size(), pixelRatio(), m_texture, m_cornerRadius}; }
    QString m_texture;
    double m_cornerRadius = 0;
};

// The console artwork of five symbols ("ConsolePlay", "ConsoleStop", "ConsoleMixer",
// "ConsoleTuner", "ConsoleSettings"), one colour, scaled to fit its square. Drawn once per
// symbol, size and colour and kept.
class ZaveSymbolArtCanvas : public ZaveDrawingItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString asset MEMBER m_asset NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)

public:
    struct Look {
        QSizeF size;
        double pixelRatio = 1;
        QString asset;
        QColor color;
    };
    static bool hasArtwork(const QString& asset);
    // Null for an unknown symbol, which draws nothing.
    static QImage image(const Look& look);
    static void paint(QPainter* painter, const Look& look);
    static int cachedImages();

    explicit ZaveSymbolArtCanvas(QQuickItem* parent = nullptr);

signals:
    void changed();

protected:
    std::function<QImage()> drawer() const override { return drawerOf<ZaveSymbolArtCanvas>(look()); }

private:
    Look look() const { return {size(), pixelRatio(), m_asset, m_color}; }
    QString m_asset;
    QColor m_color;
};
