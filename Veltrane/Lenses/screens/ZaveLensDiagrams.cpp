/*
 * Draws piano keyboards for lists of MIDI notes, marking the keys whose notes are listed and
 * giving the root's pitch class its own colour. Writing an input emits inputsChanged, which
 * requests a repaint, and a theme change requests one through the shared base class. Painting then
 * works out the key range, the white-key width and the key rectangles afresh from the notes and
 * the item's size, so no stored geometry can go stale. In both keyboards white keys have to be
 * painted before black ones, because the black rectangles lie over their neighbours.
 */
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

} // namespace

ZaveLensDiagram::ZaveLensDiagram(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The paint methods ask for their colours anew on each run, so a repaint is enough to pick up
    // a new theme. Passing `this` as context ends the connection with the item.
    connect(ZaveAppearance::shared(), &ZaveAppearance::selectedThemeChanged, this, [this] { update(); });
}

QColor ZaveLensDiagram::gold() { return ZaveStyle::palette(QColor(0xDC, 0x9C, 0x2F), 0xDDA94E, 0xBE842B); }
QColor ZaveLensDiagram::teal() { return ZaveStyle::palette(QColor(0x63, 0x8F, 0x82), 0x789585, 0x64887C); }
QColor ZaveLensDiagram::ink() { return ZaveStyle::palette(QColor(0x13, 0x19, 0x17), 0x25251F, 0x25251F); }

// ---- Keyboard ----

ZaveLensKeyboardDiagram::ZaveLensKeyboardDiagram(QQuickItem* parent) : ZaveLensDiagram(parent) {
    setImplicitHeight(145);
    connect(this, &ZaveLensKeyboardDiagram::inputsChanged, this, [this] { update(); });
}

// Widens the notes to whole octaves, C to B. For 60, 64, 67 this gives from = 60 and to = 67 - 7 +
// 11 = 71, a span of 11, so the check below raises to to 83. Without notes the two octaves 48 to
// 71 are drawn.
std::pair<int, int> ZaveLensKeyboardDiagram::range() const {
    if (m_notes.isEmpty())
        return {48, 71};
    const int low = *std::min_element(m_notes.begin(), m_notes.end());
    const int high = *std::max_element(m_notes.begin(), m_notes.end());
    int from = low - pitchClass(low);
    int to = high - pitchClass(high) + 11;
    // Grows upwards only: from is a C, so from + 23 is again a B and the range still ends on a
    // whole octave.
    if (to - from < 23)
        to = from + 23;
    return {from, to};
}

void ZaveLensKeyboardDiagram::paint(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    const auto [from, to] = range();
    // Indexed by pitch class, with C at 0.
    static constexpr bool blackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    // The range holds at least two whole octaves, so whites is at least 14 and the division for
    // the key width cannot meet zero.
    int whites = 0;
    for (int n = from; n <= to; ++n)
        whites += blackKey[pitchClass(n)] ? 0 : 1;
    const double w = width() / whites;
    const double h = height();
    const QColor outline = ZaveStyle::palette(QColor(58, 60, 53), 0x5B5A4C, 0xF5ECD7);
    QFont f = ZaveStyle::body();
    // The font follows the key width within 8 to 11 pixels: a 25 pixel key gives 10, a 40 pixel
    // key would give 16 and is held at 11.
    f.setPixelSize(int(std::clamp(w * 0.4, 8.0, 11.0)));
    f.setWeight(QFont::DemiBold);
    p->setFont(f);

    // Counts the white keys below n. For a white key that is its own column; for a black key it is
    // the boundary it straddles, so shifting by 0.3 w centres the 0.6 w wide key there. With from
    // = 60, note 61 has index 1 and spans 0.7 w to 1.3 w.
    const auto keyRect = [&](int n) {
        int index = 0;
        for (int m = from; m < n; ++m)
            index += blackKey[pitchClass(m)] ? 0 : 1;
        return blackKey[pitchClass(n)] ? QRectF(index * w - 0.3 * w, 0, 0.6 * w, 0.61 * h) : QRectF(index * w, 0, w - 1, h);
    };
    const QColor rootColour = gold(), toneColour = teal(), inkColour = ink();
    const QColor blackFace = ZaveStyle::colour(ZaveStyle::Colour::pianoBlack);
    const QColor whiteFace = ZaveStyle::colour(ZaveStyle::Colour::pianoWhite);
    // Two passes, white then black; a single pass in note order would let each white key paint
    // over half of the black key before it.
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
            // The half-pixel inset keeps the one-pixel outline inside the key's rectangle.
            p->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
            if (marked) {
                p->setPen(inkColour);
                // The text box reaches 6 pixels past the key on both sides, which leaves a name
                // room on narrow black keys.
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

// Needs at least one note, since it dereferences the minimum and maximum; both callers return
// early on an empty list. One step is enough to leave a black key, because its two neighbours are
// white: notes 61 to 66 are drawn as 60 to 67.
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

// Never returns less than 1, so it can serve as a divisor even when there are no notes.
int ZaveScaleLensKeyboard::whiteKeyCount() const {
    if (m_notes.isEmpty())
        return 1;
    const auto [low, high] = drawnRange();
    int count = 0;
    for (int n = low; n <= high; ++n)
        count += ZaveScaleLensPosition::isBlack(n) ? 0 : 1;
    return std::max(count, 1);
}

// Lays the keys out in one walk, holding the black ones back so that they follow the white ones in
// the result; paint() draws in that order. For notes 60 to 64 at a width of 90, w is 30 and key 61
// is met with white = 1, so it spans 21 to 39.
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
            // One pixel is left free as a gap between white keys, but the key keeps a width of at
            // least 1 in a very narrow item.
            out.push_back({n, false, QRectF(white * w, 0, std::max(w - 1, 1.0), h)});
            ++white;
        }
    }
    out.insert(out.end(), blacks.begin(), blacks.end());
    return out;
}

// The degree is worked out against the pitch classes of all the notes, not from the interval to
// the root alone. Notes an octave apart put the same class in the list twice.
QString ZaveScaleLensKeyboard::degreeOf(int note) const {
    std::vector<int> pcs;
    for (int n : m_notes)
        pcs.push_back(pitchClass(n));
    return scalelensfamily::degree(pitchClass(note), m_root, pcs);
}

// Unmarked keys keep their note name even while degrees are shown, as they are not among the
// notes.
QString ZaveScaleLensKeyboard::keyLabel(int note) const {
    return m_showsDegrees && m_notes.contains(note) ? degreeOf(note) : ZaveKeyboardView::noteName(note);
}

// Lists the notes in the order they were given, separated by semicolons when each item already
// contains a comma before its degree.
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
    // A flag and a plain note rather than an optional, which GCC takes for maybe-uninitialized.
    const bool hasHighlight = m_highlighted.isValid();
    // An invalid variant means no highlight. The separate flag keeps that apart from a highlight
    // on note 0.
    const int highlighted = hasHighlight ? m_highlighted.toInt() : 0;
    QFont labelFont = ZaveStyle::body();
    labelFont.setWeight(QFont::DemiBold);
    QFont markFont = ZaveStyle::body();
    markFont.setWeight(QFont::Bold);
    markFont.setPixelSize(9);

    for (const Key& key : keys(size())) {
        const bool marked = m_notes.contains(key.note);
        const bool root = marked && pitchClass(key.note) == pitchClass(m_root);
        const QColor fill = root ? goldFill : marked ? tealFill : key.black ? pianoBlack : pianoWhite;
        // Light ink is for unmarked black keys only; a marked black key is filled gold or teal and
        // takes the dark ink like the white ones.
        const QColor keyInk = !marked && key.black ? onDark : inkColour;
        const QRectF& r = key.rect;
        p->fillRect(r, fill);
        p->setBrush(Qt::NoBrush);
        p->setPen(marked ? QPen(inkColour, 1.5) : QPen(plainOutline, 1));
        // An inset of 0.75 is half the 1.5 pen of a marked key, so the outline stays inside the
        // key.
        p->drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));
        if (hasHighlight && highlighted == key.note) {
            p->setPen(QPen(ring, 4));
            // The 4 pixel pen centred 3 pixels in covers 1 to 5 pixels from the edge, inside the
            // outline. The brush is still empty, so the key's fill survives.
            p->drawRect(r.adjusted(3, 3, -3, -3));
        }
        const QString label = keyLabel(key.note);
        const bool degreeLabel = marked && m_showsDegrees;
        double points = degreeLabel ? (key.black ? 11 : 14) : (key.black ? 8 : 10);
        // Shrinks the label to the key but not below 4. For two characters on a 10 pixel wide key
        // this is (10 - 2) / 2 * 1.5 = 6. Counting at least one character avoids dividing by zero
        // on an empty label.
        if (m_fitsWidth)
            points = std::min(points, std::max(4.0, (r.width() - 2) / std::max<qsizetype>(label.size(), 1) * 1.5));
        labelFont.setPixelSize(std::max(1, int(std::lround(points))));
        p->setFont(labelFont);
        p->setPen(keyInk);
        const double cx = r.center().x();
        // The box is centred on the key and 80 wide whatever the key's width, so the label is not
        // confined to the key.
        p->drawText(QRectF(cx - 40, r.bottom() - 17 - 10, 80, 20), Qt::AlignCenter, label);
        if (marked) {
            p->setFont(markFont);
            p->drawText(QRectF(cx - 20, r.bottom() - 36 - 10, 40, 20), Qt::AlignCenter,
                        root ? QStringLiteral("R") : QStringLiteral("•"));
            p->fillRect(QRectF(r.left() + 2, r.bottom() - 5, std::max(r.width() - 4, 1.0), 3), inkColour);
        }
    }
}
