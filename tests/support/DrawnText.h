#pragma once

// What a rendered screen shows of its texts, read from the window as drawn: every text that is
// wholly in view must fit its own box and the item that holds it, and body text (drawn in one of
// the theme's text inks on one of its surfaces, not on an accent fill) must stand out from what
// is drawn behind it (WCAG contrast: 4.5:1, 3:1 for large text; a disabled control's text is
// exempt, as WCAG says); a mode or power key's title, on whatever face the key has, at 4.5:1.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace testsupport {

// The colours body text is judged by: the inks it is drawn in and the surfaces it is read on
// (textured or shaded faces come within a small distance of theirs).
struct TextColours {
    std::vector<QColor> inks;
    std::vector<QColor> surfaces;
};

namespace drawntext {

inline bool shownAndEnabled(const QQuickItem* item, bool& enabled) {
    enabled = true;
    double opacity = 1;
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
        opacity *= at->opacity();
        enabled = enabled && at->isEnabled();
    }
    return opacity >= 0.5;
}

// Whether a clipping ancestor (a scrolled list, a clipped panel) cuts into the rectangle.
inline bool clippedByAncestor(const QQuickItem* item, const QRectF& inScene) {
    for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem())
        if (at->clip() && !at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).adjusted(-1, -1, 1, 1).contains(inScene))
            return true;
    return false;
}

// What is drawn behind a text: of the pixels where its lines are laid out, those least like
// its ink, taken at a high percentile (glyph edges blend into the face, a textured face varies).
inline QColor backgroundBehind(const QImage& image, const QRect& area, const QColor& ink) {
    const QRect inside = area.intersected(image.rect());
    std::vector<std::pair<double, QColor>> pixels;
    const double inkLight = ink.lightnessF();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            pixels.emplace_back(std::abs(c.lightnessF() - inkLight), c);
        }
    if (pixels.empty())
        return ink;
    const size_t at = pixels.size() * 8 / 10;
    std::nth_element(pixels.begin(), pixels.begin() + at, pixels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return pixels[at].second;
}

// Whether a rectangle without a fill (an outline over a panel, a ring) leaves the point bare:
// it draws only its border, so inside the border, away from the rounded corners, nothing.
inline bool outlineLeavesBare(const QQuickItem* item, const QPointF& local) {
    if (!item->inherits("QQuickRectangle") || item->property("color").value<QColor>().alpha() > 0)
        return false;
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    if (!gradient.isUndefined() && !gradient.isNull())
        return false;
    const QObject* border = item->property("border").value<QObject*>();
    const double width = border && border->property("color").value<QColor>().alpha() > 0 ? border->property("width").toDouble() : 0;
    const double corner = std::max(width, item->property("radius").toDouble());
    const QRectF inner = QRectF(0, 0, item->width(), item->height()).adjusted(width, width, -width, -width);
    const bool inCorner = (local.x() < corner || local.x() > item->width() - corner)
        && (local.y() < corner || local.y() > item->height() - corner);
    return inner.contains(local) && !inCorner;
}

// The item drawn last at a point of the scene among those that draw something there (a mouse
// area draws nothing, nor an outline away from its edge), searched in paint order: children
// over their parent, higher z over lower.
inline QQuickItem* drawnOnTopAt(QQuickItem* item, const QPointF& scenePoint) {
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QQuickItem* found = drawnOnTopAt(*it, scenePoint))
            return found;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = local.x() >= 0 && local.y() >= 0 && local.x() < item->width() && local.y() < item->height();
    return inside && (item->flags() & QQuickItem::ItemHasContents) && !outlineLeavesBare(item, local) ? item : nullptr;
}

// Where a text's lines are laid out inside its box (its alignment and padding taken into
// account); `withinBox` keeps the rectangle inside the box (where its own pixels are read).
inline QRectF contentBox(const QQuickItem* text, bool withinBox = true) {
    double w = text->property("contentWidth").toDouble();
    double h = text->property("contentHeight").toDouble();
    if (withinBox) {
        w = std::min(w, text->width());
        h = std::min(h, text->height());
    }
    const double left = text->property("leftPadding").toDouble(), right = text->property("rightPadding").toDouble();
    const double top = text->property("topPadding").toDouble(), bottom = text->property("bottomPadding").toDouble();
    const int horizontal = text->property("effectiveHorizontalAlignment").isValid()
        ? text->property("effectiveHorizontalAlignment").toInt()
        : text->property("horizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    double x = left;
    if (horizontal & Qt::AlignRight)
        x = text->width() - right - w;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (text->width() - left - right - w) / 2;
    double y = top;
    if (vertical & Qt::AlignBottom)
        y = text->height() - bottom - h;
    else if (vertical & Qt::AlignVCenter)
        y = top + (text->height() - top - bottom - h) / 2;
    return QRectF(x, y, w, h);
}

// Whether the text is the title of a mode or power key (the kit's ZaveModeButtonStyle or
// ZavePowerButtonStyle): read on the key's own face, lit or not, so judged on it even where that
// face is an accent fill.
inline bool titlesModeOrPowerKey(const QQuickItem* text) {
    for (const QQuickItem* at = text->parentItem(); at; at = at->parentItem()) {
        if (!at->inherits("QQuickAbstractButton"))
            continue;
        for (const QMetaObject* type = at->metaObject(); type; type = type->superClass()) {
            const QByteArray name(type->className());
            if (name.startsWith("ZaveModeButtonStyle") || name.startsWith("ZavePowerButtonStyle"))
                return true;
        }
        return false;
    }
    return false;
}

inline void collect(QQuickItem* item, std::vector<QQuickItem*>& texts) {
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText"))
        texts.push_back(item);
    for (QQuickItem* child : item->childItems())
        collect(child, texts);
}

} // namespace drawntext

struct DrawnTextReading {
    QStringList layout;   // texts that do not fit, one line each
    QStringList contrast; // body texts too faint for their surface
    int judged = 0;       // body texts wholly in view, drawn on top, whose contrast was measured
    QStringList problems() const { return layout + contrast; }
};

// What is wrong with the texts drawn in `shot` (the window grabbed as it is).
inline DrawnTextReading readDrawnText(QQuickWindow& window, const QImage& shot, const TextColours& colours) {
    DrawnTextReading reading;
    QStringList& problems = reading.layout;
    std::vector<QQuickItem*> texts;
    drawntext::collect(window.contentItem(), texts);
    const QRectF view(0, 0, window.width(), window.height());
    const double ratio = shot.width() / std::max(1.0, double(window.width()));
    for (QQuickItem* text : texts) {
        const QString words = text->property("text").toString().trimmed();
        bool enabled = true;
        if (words.isEmpty() || text->width() < 1 || text->height() < 1 || !drawntext::shownAndEnabled(text, enabled))
            continue;
        const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        if (!view.contains(box) || drawntext::clippedByAncestor(text, box))
            continue; // scrolled partly out of view: judged where it shows whole
        const QString name = QLatin1Char('"') + words.left(40) + QLatin1Char('"');
        const bool elides = text->property("elide").toInt() != Qt::ElideNone;
        // Where the lines are drawn (a text shrunk to fit, or scaled, is measured as drawn).
        // Its height is the box's: the line box's leading may reach past it without any ink.
        const QRectF laidOut = text->mapRectToScene(drawntext::contentBox(text, false));
        const QRectF drawn(laidOut.x(), box.y(), laidOut.width(), box.height());
        const double drawnWidth = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toDouble(), 1)).width();
        if (!elides && !text->clip() && drawnWidth > box.width() + 1)
            problems << name + QStringLiteral(" is wider than its box (%1 > %2)").arg(drawnWidth).arg(box.width());
        // A font's line box has room above and below its glyphs: only lines beyond the box count.
        if (!elides && !text->clip() && text->property("contentHeight").toDouble() > text->height() * 1.5 + 1)
            problems << name + QStringLiteral(" is taller than its box (%1 > %2)")
                                   .arg(text->property("contentHeight").toDouble())
                                   .arg(text->height());
        if (QQuickItem* holder = text->parentItem()) {
            const QRectF held = holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()));
            if (holder->width() > 0 && holder->height() > 0 && !held.adjusted(-1, -1, 1, 1).contains(drawn))
                problems << name + QStringLiteral(" sticks out of the item that holds it");
        }
        const QColor ink = text->property("color").value<QColor>();
        // Compared as drawn, 8 bits a channel: a colour made from fractions keeps finer values.
        const auto sameInk = [&](const QColor& c) { return c.rgba() == ink.rgba(); };
        if (!enabled || std::none_of(colours.inks.begin(), colours.inks.end(), sameInk))
            continue;
        const QRectF lines = text->mapRectToScene(drawntext::contentBox(text));
        const QRect pixels = QRectF(lines.topLeft() * ratio, lines.size() * ratio).toAlignedRect();
        if (drawntext::drawnOnTopAt(window.contentItem(), lines.center()) != text)
            continue; // under a sheet or a panel drawn over it
        const QColor behind = drawntext::backgroundBehind(shot, pixels, ink);
        const auto near = [&](const QColor& surface) {
            return std::abs(surface.red() - behind.red()) + std::abs(surface.green() - behind.green())
                       + std::abs(surface.blue() - behind.blue())
                < 60;
        };
        const bool keyTitle = drawntext::titlesModeOrPowerKey(text);
        if (!keyTitle && std::none_of(colours.surfaces.begin(), colours.surfaces.end(), near))
            continue; // a key's accent fill: a control's state, not a reading surface
        const QFont font = text->property("font").value<QFont>();
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
        const bool large = px >= 24 || (font.bold() && px >= 18.66);
        // A key's title reads at 4.5:1 at every size.
        const double least = large && !keyTitle ? 3.0 : 4.5;
        const double contrast = contrastRatio(ink, behind);
        ++reading.judged;
        if (contrast < least)
            reading.contrast << name + QStringLiteral(" has contrast %1 against %2 (at least %3)")
                                   .arg(contrast, 0, 'f', 2)
                                   .arg(behind.name())
                                   .arg(least);
    }
    return reading;
}

// Fails the running test with each problem of the scene as drawn now (without `layout`, only
// contrast is judged); `look` names where. Returns what was read.
inline DrawnTextReading expectTextReadsWell(QmlScene& scene, const QString& look, const TextColours& colours,
                                            bool layout = true) {
    const DrawnTextReading reading = readDrawnText(scene.window(), scene.grab(), colours);
    const QStringList problems = layout ? reading.problems() : reading.contrast;
    EXPECT_TRUE(problems.isEmpty()) << look.toStdString() << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
    return reading;
}

// The buttons in view whose label text is taller than the button: a fixed height that kept a
// control at the standard size while its text grew. One line each, named by the button.
inline QStringList buttonsOutgrownByTheirText(QQuickWindow& window) {
    QStringList problems;
    const QRectF view(0, 0, window.width(), window.height());
    std::vector<QQuickItem*> texts;
    drawntext::collect(window.contentItem(), texts);
    for (QQuickItem* text : texts) {
        const QString words = text->property("text").toString().trimmed();
        bool enabled = true;
        if (words.isEmpty() || text->height() < 1 || !drawntext::shownAndEnabled(text, enabled))
            continue;
        QQuickItem* button = text->parentItem();
        while (button && !button->inherits("QQuickAbstractButton"))
            button = button->parentItem();
        if (!button || button->height() < 1)
            continue;
        const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        if (!view.contains(box) || drawntext::clippedByAncestor(button, box))
            continue;
        const QRectF lines = text->mapRectToScene(drawntext::contentBox(text, false));
        if (lines.height() > box.height() + 1)
            problems << (button->objectName().isEmpty() ? QStringLiteral("a button") : button->objectName())
                            + QStringLiteral(": \"") + words.left(40) + QStringLiteral("\" is %1 high in a button %2 high")
                                                                         .arg(lines.height())
                                                                         .arg(box.height());
    }
    return problems;
}

// The texts in view under `within` (the whole window by default) cut short with an ellipsis,
// even after shrinking to fit: the layout check above passes a text that elides, as it fits its
// box by cutting.
inline QStringList textsCutShort(QQuickWindow& window, QQuickItem* within = nullptr) {
    QStringList cut;
    std::vector<QQuickItem*> texts;
    drawntext::collect(within ? within : window.contentItem(), texts);
    const QRectF view(0, 0, window.width(), window.height());
    for (QQuickItem* text : texts) {
        bool enabled = true;
        const QString words = text->property("text").toString().trimmed();
        if (words.isEmpty() || !drawntext::shownAndEnabled(text, enabled) || !text->property("truncated").toBool())
            continue;
        const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        if (view.contains(box) && !drawntext::clippedByAncestor(text, box))
            cut << QLatin1Char('"') + words.left(40) + QStringLiteral("\" is cut short");
    }
    return cut;
}

// How many pixels of the image are within `tolerance` (per channel) of the colour.
inline int pixelsOf(const QImage& image, const QColor& colour, int tolerance = 6) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

} // namespace testsupport
