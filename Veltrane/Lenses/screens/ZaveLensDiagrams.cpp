#include "Veltrane/Lenses/screens/ZaveLensDiagrams.h"

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"
#include "Veltrane/Lenses/screens/LensLists.h"
#include "Veltrane/Lenses/screens/ZaveKeyboardView.h"
#include "Veltrane/Model/ZaveChord.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

using lensscreens::pitchClass;

// The face of a marker's text at its diameter, made once per drawing: resolving the theme's
// font is the dearest step of a redraw.
QFont markerFont(double diameter) {
    QFont f = ZaveStyle::body();
    f.setPixelSize(int(std::max(8.0, diameter * 0.42)));
    f.setWeight(QFont::DemiBold);
    return f;
}

// A round marker with its text (in the painter's font) centred in it.
void marker(QPainter* p, const QPointF& centre, double diameter, const QColor& fill, const QString& text,
            const QColor& textColour, const std::optional<QColor>& ring = std::nullopt) {
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawEllipse(centre, diameter / 2, diameter / 2);
    if (ring) {
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(*ring, 3));
        p->drawEllipse(centre, diameter / 2 + 2.5, diameter / 2 + 2.5);
    }
    if (!text.isEmpty()) {
        p->setPen(textColour);
        p->drawText(QRectF(centre.x() - diameter, centre.y() - diameter / 2, 2 * diameter, diameter), Qt::AlignCenter,
                    text);
    }
}

} // namespace

ZaveLensDiagram::ZaveLensDiagram(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(ZaveAppearance::shared(), &ZaveAppearance::selectedThemeChanged, this, [this] { update(); });
}

QColor ZaveLensDiagram::gold() { return ZaveStyle::palette(QColor(0xDC, 0x9C, 0x2F), 0xDDA94E, 0xBE842B); }
QColor ZaveLensDiagram::teal() { return ZaveStyle::palette(QColor(0x63, 0x8F, 0x82), 0x789585, 0x64887C); }
QColor ZaveLensDiagram::brick() { return ZaveStyle::palette(QColor(0xCB, 0x52, 0x27), 0xC35D36, 0xB35130); }
QColor ZaveLensDiagram::muted() { return ZaveStyle::palette(QColor(0x9F, 0xA9, 0x96), 0xBDB69F, 0x67604F); }
QColor ZaveLensDiagram::ink() { return ZaveStyle::palette(QColor(0x13, 0x19, 0x17), 0x25251F, 0x25251F); }

// ---- Fretboard ----

ZaveLensFretboard::ZaveLensFretboard(QQuickItem* parent) : ZaveLensDiagram(parent) {
    connect(this, &ZaveLensFretboard::inputsChanged, this, [this] {
        setImplicitWidth(m_fretWidth * (m_fretCount + 1) + 8);
        setImplicitHeight(m_stringHeight * std::max<qsizetype>(m_tuning.size(), 1) + 24);
        update();
    });
}

void ZaveLensFretboard::paint(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    const int strings = int(m_tuning.size());
    if (strings == 0)
        return;
    // Fit the neck to the width the lens gives it.
    const double fretWidth = std::min(m_fretWidth, (width() - 8) / (m_fretCount + 1));
    const double top = 6;
    const double left = 4 + fretWidth; // the open-string column sits left of the nut
    const auto stringY = [&](int s) { return top + (strings - 1 - s) * m_stringHeight + m_stringHeight / 2; };
    const auto fretX = [&](int fret) { return fret == 0 ? left - fretWidth / 2 : left + (fret - 0.5) * fretWidth; };
    const QColor rule = ZaveStyle::colour(ZaveStyle::Colour::rule);

    // Fret wires and the nut, then the inlay dots, then the strings.
    for (int f = 0; f <= m_fretCount; ++f) {
        p->setPen(QPen(rule, f == 0 ? 4 : 1.2));
        const double x = left + f * fretWidth;
        p->drawLine(QPointF(x, stringY(strings - 1) - 6), QPointF(x, stringY(0) + 6));
    }
    p->setPen(Qt::NoPen);
    p->setBrush(muted());
    for (int f : {3, 5, 7, 9, 12})
        if (f <= m_fretCount)
            p->drawEllipse(QPointF(fretX(f), stringY(0) + m_stringHeight / 2 + 6), 2.5, 2.5);
    const QColor stringColour = ZaveStyle::colour(ZaveStyle::Colour::mutedText);
    for (int s = 0; s < strings; ++s) {
        p->setPen(QPen(stringColour, 1 + 0.3 * (strings - 1 - s)));
        p->drawLine(QPointF(left, stringY(s)), QPointF(left + m_fretCount * fretWidth, stringY(s)));
    }

    const double diameter = std::min(m_stringHeight - 4, fretWidth - 6);
    const QFont labels = markerFont(diameter);
    QFont mutedFont = labels;
    mutedFont.setPixelSize(int(diameter * 0.6));
    const QColor rootColour = gold(), toneColour = teal(), inkColour = ink();
    if (m_allLocations) {
        p->setFont(labels);
        for (int s = 0; s < strings; ++s)
            for (int f = 0; f <= m_fretCount; ++f) {
                const int note = m_tuning[s] + f;
                const int pc = pitchClass(note);
                if (!m_tones.contains(pc))
                    continue;
                const bool root = pc == pitchClass(m_root);
                marker(p, QPointF(fretX(f), stringY(s)), diameter, root ? rootColour : toneColour, pitchnames::name(pc),
                       inkColour);
            }
        return;
    }
    // The bass is the lowest sounding note of the fingering.
    std::optional<int> lowest;
    for (int s = 0; s < strings && s < m_frets.size(); ++s)
        if (m_frets[s] >= 0 && (!lowest || m_tuning[s] + m_frets[s] < *lowest))
            lowest = m_tuning[s] + m_frets[s];
    for (int s = 0; s < strings; ++s) {
        const int fret = s < m_frets.size() ? m_frets[s] : -1;
        if (fret < 0) {
            p->setFont(mutedFont);
            p->setPen(muted());
            p->drawText(QRectF(fretX(0) - diameter / 2, stringY(s) - diameter / 2, diameter, diameter), Qt::AlignCenter,
                        QStringLiteral("×"));
            continue;
        }
        const int note = m_tuning[s] + fret;
        const bool root = pitchClass(note) == pitchClass(m_root);
        const bool bass = lowest && note == *lowest;
        p->setFont(labels);
        marker(p, QPointF(fretX(std::min(fret, m_fretCount)), stringY(s)), diameter, root ? rootColour : toneColour,
               ZaveKeyboardView::noteName(note), inkColour, bass ? std::optional<QColor>(brick()) : std::nullopt);
    }
}

// ---- Guitar grip box ----

ZaveLensGripDiagram::ZaveLensGripDiagram(QQuickItem* parent) : ZaveLensDiagram(parent) {
    setImplicitWidth(180);
    setImplicitHeight(194);
    connect(this, &ZaveLensGripDiagram::inputsChanged, this, [this] { update(); });
}

void ZaveLensGripDiagram::paint(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    constexpr int strings = 6;
    constexpr int rows = 5;
    const double boxHeight = height() - 44;
    const double boxWidth = std::min(width() - 56, boxHeight * 0.9);
    const double left = (width() - boxWidth) / 2;
    const double top = 30;
    const double gap = boxWidth / (strings - 1);
    const double row = boxHeight / rows;
    const QColor rule = ZaveStyle::colour(ZaveStyle::Colour::rule);
    const QColor text = ZaveStyle::colour(ZaveStyle::Colour::ink);

    const QColor stringColour = ZaveStyle::colour(ZaveStyle::Colour::mutedText);
    for (int s = 0; s < strings; ++s) {
        p->setPen(QPen(stringColour, 1.3));
        p->drawLine(QPointF(left + s * gap, top), QPointF(left + s * gap, top + boxHeight));
    }
    for (int r = 0; r <= rows; ++r) {
        p->setPen(QPen(rule, r == 0 && m_base <= 1 ? 5 : 1.2));
        p->drawLine(QPointF(left, top + r * row), QPointF(left + boxWidth, top + r * row));
    }
    QFont f = ZaveStyle::body();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    if (m_base > 1) {
        p->setPen(text);
        p->drawText(QRectF(left - 44, top, 38, row), Qt::AlignRight | Qt::AlignVCenter,
                    QString::number(m_base) + QStringLiteral("fr"));
    }
    const double diameter = std::min(gap, row) * 0.72;
    const auto& tuning = lensinstrument::standardGuitarTuning;
    for (int s = 0; s < strings && s < m_frets.size(); ++s) {
        const int fret = m_frets[s];
        const double x = left + s * gap;
        if (fret <= 0) {
            p->setFont(f);
            p->setPen(fret < 0 ? muted() : text);
            p->drawText(QRectF(x - 12, 2, 24, 24), Qt::AlignCenter, fret < 0 ? QStringLiteral("×") : QStringLiteral("○"));
            continue;
        }
        const int first = std::max(m_base, 1);
        const double y = top + (fret - first + 0.5) * row;
        const bool root = pitchClass(tuning[size_t(s)] + fret) == pitchClass(m_root);
        marker(p, QPointF(x, y), diameter, root ? gold() : teal(), {}, ink());
    }
}

// ---- Keyboard ----

ZaveLensKeyboardDiagram::ZaveLensKeyboardDiagram(QQuickItem* parent) : ZaveLensDiagram(parent) {
    setImplicitHeight(145);
    connect(this, &ZaveLensKeyboardDiagram::inputsChanged, this, [this] { update(); });
}

std::pair<int, int> ZaveLensKeyboardDiagram::range() const {
    if (m_notes.isEmpty())
        return {48, 71};
    const int low = *std::min_element(m_notes.begin(), m_notes.end());
    const int high = *std::max_element(m_notes.begin(), m_notes.end());
    int from = low - pitchClass(low);
    int to = high - pitchClass(high) + 11;
    if (to - from < 23)
        to = from + 23;
    return {from, to};
}

void ZaveLensKeyboardDiagram::paint(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    const auto [from, to] = range();
    static constexpr bool blackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    int whites = 0;
    for (int n = from; n <= to; ++n)
        whites += blackKey[pitchClass(n)] ? 0 : 1;
    const double w = width() / whites;
    const double h = height();
    const QColor outline = ZaveStyle::palette(QColor(58, 60, 53), 0x5B5A4C, 0xF5ECD7);
    QFont f = ZaveStyle::body();
    f.setPixelSize(int(std::clamp(w * 0.4, 8.0, 11.0)));
    f.setWeight(QFont::DemiBold);
    p->setFont(f);

    const auto keyRect = [&](int n) {
        int index = 0;
        for (int m = from; m < n; ++m)
            index += blackKey[pitchClass(m)] ? 0 : 1;
        return blackKey[pitchClass(n)] ? QRectF(index * w - 0.3 * w, 0, 0.6 * w, 0.61 * h) : QRectF(index * w, 0, w - 1, h);
    };
    const QColor rootColour = gold(), toneColour = teal(), inkColour = ink();
    const QColor blackFace = ZaveStyle::colour(ZaveStyle::Colour::pianoBlack);
    const QColor whiteFace = ZaveStyle::colour(ZaveStyle::Colour::pianoWhite);
    for (bool black : {false, true})
        for (int n = from; n <= to; ++n) {
            if (blackKey[pitchClass(n)] != black)
                continue;
            const QRectF r = keyRect(n);
            const bool marked = m_notes.contains(n);
            const bool root = marked && pitchClass(n) == pitchClass(m_root);
            p->fillRect(r, marked ? (root ? rootColour : toneColour) : black ? blackFace : whiteFace);
            p->setPen(QPen(outline, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
            if (marked) {
                p->setPen(inkColour);
                p->drawText(QRectF(r.left() - 6, r.bottom() - 22, r.width() + 12, 18), Qt::AlignCenter,
                            ZaveKeyboardView::noteName(n));
            }
        }
}

// ---- Scale keyboard ----

ZaveScaleLensKeyboard::ZaveScaleLensKeyboard(QQuickItem* parent) : ZaveLensDiagram(parent) {
    connect(this, &ZaveScaleLensKeyboard::inputsChanged, this, [this] { update(); });
    setFillColor(Qt::transparent);
    setOpaquePainting(false);
}

std::pair<int, int> ZaveScaleLensKeyboard::drawnRange() const {
    int low = *std::min_element(m_notes.begin(), m_notes.end());
    int high = *std::max_element(m_notes.begin(), m_notes.end());
    // The drawing begins and ends on a white key.
    if (ZaveScaleLensPosition::isBlack(low))
        --low;
    if (ZaveScaleLensPosition::isBlack(high))
        ++high;
    return {low, high};
}

int ZaveScaleLensKeyboard::whiteKeyCount() const {
    if (m_notes.isEmpty())
        return 1;
    const auto [low, high] = drawnRange();
    int count = 0;
    for (int n = low; n <= high; ++n)
        count += ZaveScaleLensPosition::isBlack(n) ? 0 : 1;
    return std::max(count, 1);
}

std::vector<ZaveScaleLensKeyboard::Key> ZaveScaleLensKeyboard::keys(const QSizeF& size) const {
    std::vector<Key> out;
    if (m_notes.isEmpty())
        return out;
    const auto [low, high] = drawnRange();
    const double w = size.width() / whiteKeyCount();
    const double h = size.height();
    std::vector<Key> blacks;
    int white = 0;
    for (int n = low; n <= high; ++n) {
        if (ZaveScaleLensPosition::isBlack(n)) {
            // `white` is the index of the first white key above it.
            blacks.push_back({n, true, QRectF(white * w - 0.3 * w, 0, 0.6 * w, 0.61 * h)});
        } else {
            out.push_back({n, false, QRectF(white * w, 0, std::max(w - 1, 1.0), h)});
            ++white;
        }
    }
    out.insert(out.end(), blacks.begin(), blacks.end());
    return out;
}

QString ZaveScaleLensKeyboard::degreeOf(int note) const {
    std::vector<int> pcs;
    for (int n : m_notes)
        pcs.push_back(pitchClass(n));
    return scalelensfamily::degree(pitchClass(note), m_root, pcs);
}

QString ZaveScaleLensKeyboard::keyLabel(int note) const {
    return m_showsDegrees && m_notes.contains(note) ? degreeOf(note) : ZaveKeyboardView::noteName(note);
}

QString ZaveScaleLensKeyboard::accessibilityValue() const {
    QStringList items;
    for (int note : m_notes)
        items.push_back(m_showsDegrees ? ZaveKeyboardView::noteName(note) + QStringLiteral(", degree ") + degreeOf(note)
                                       : ZaveKeyboardView::noteName(note));
    const QString rootName = ZaveHarmony::notes()[size_t(pitchClass(m_root))];
    if (m_showsDegrees)
        return QStringLiteral("Labels: Degrees. ") + items.join(QStringLiteral("; ")) + QStringLiteral(". Root: ") + rootName;
    return items.join(QStringLiteral(", ")) + QStringLiteral(". Root: ") + rootName;
}

void ZaveScaleLensKeyboard::paint(QPainter* p) {
    const QColor goldFill = gold();
    const QColor tealFill = teal();
    const QColor inkColour = ink();
    const QColor pianoWhite = ZaveStyle::colour(ZaveStyle::Colour::pianoWhite);
    const QColor pianoBlack = ZaveStyle::colour(ZaveStyle::Colour::pianoBlack);
    const QColor onDark = ZaveStyle::colour(ZaveStyle::Colour::onDark);
    const QColor plainOutline = ZaveStyle::palette(QColor(58, 60, 53), 0x5B5A4C, 0xF5ECD7);
    const QColor ring = ZaveStyle::palette(QColor(203, 82, 39), 0xC35D36, 0xB35130);
    const std::optional<int> highlighted =
        m_highlighted.isValid() ? std::optional<int>(m_highlighted.toInt()) : std::nullopt;
    QFont labelFont = ZaveStyle::body();
    labelFont.setWeight(QFont::DemiBold);
    QFont markFont = ZaveStyle::body();
    markFont.setWeight(QFont::Bold);
    markFont.setPixelSize(9);

    for (const Key& key : keys(size())) {
        const bool marked = m_notes.contains(key.note);
        const bool root = marked && pitchClass(key.note) == pitchClass(m_root);
        const QColor fill = root ? goldFill : marked ? tealFill : key.black ? pianoBlack : pianoWhite;
        const QColor keyInk = !marked && key.black ? onDark : inkColour;
        const QRectF& r = key.rect;
        p->fillRect(r, fill);
        p->setBrush(Qt::NoBrush);
        p->setPen(marked ? QPen(inkColour, 1.5) : QPen(plainOutline, 1));
        p->drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));
        if (highlighted && *highlighted == key.note) {
            p->setPen(QPen(ring, 4));
            p->drawRect(r.adjusted(3, 3, -3, -3));
        }
        const QString label = keyLabel(key.note);
        const bool degreeLabel = marked && m_showsDegrees;
        double points = degreeLabel ? (key.black ? 11 : 14) : (key.black ? 8 : 10);
        if (m_fitsWidth)
            points = std::min(points, std::max(4.0, (r.width() - 2) / std::max<qsizetype>(label.size(), 1) * 1.5));
        labelFont.setPixelSize(std::max(1, int(std::lround(points))));
        p->setFont(labelFont);
        p->setPen(keyInk);
        const double cx = r.center().x();
        p->drawText(QRectF(cx - 40, r.bottom() - 17 - 10, 80, 20), Qt::AlignCenter, label);
        if (marked) {
            p->setFont(markFont);
            p->drawText(QRectF(cx - 20, r.bottom() - 36 - 10, 40, 20), Qt::AlignCenter,
                        root ? QStringLiteral("R") : QStringLiteral("•"));
            p->fillRect(QRectF(r.left() + 2, r.bottom() - 5, std::max(r.width() - 4, 1.0), 3), inkColour);
        }
    }
}
