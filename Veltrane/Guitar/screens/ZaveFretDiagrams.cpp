/*
 * Works out and draws guitar pictures: a whole fretboard of cells, a chord box of marks, and a
 * painted grip diagram. In the fretboard model the setters store an input and ask for one deferred
 * rebuild of the cells, which the cell list then compares with the old ones so that views update
 * just what differs. Rows and marks are not stored but computed at each read. The grip drawing
 * works separately: it holds a shape, layout() turns that into coordinates, and paint() draws
 * them. Tunings and grips run from the low string to the high one, while fretboard rows run the
 * other way.
 */
#include "Veltrane/Guitar/screens/ZaveFretDiagrams.h"

#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Model/PitchClass.h"
#include "Veltrane/Model/ZaveChord.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStyle.h"
#include "Veltrane/Style/ZaveTextSize.h"

#include <QPainter>

#include <algorithm>
#include <utility>

// ---- Colours ----

namespace fretpalette {
// The colours are functions rather than constants, so a repaint after a theme change asks for them
// afresh.
QColor fretInk() { return ZaveStyle::palette(QColor(159, 169, 150), 0xBDB69F, 0x67604F); }
QColor rootGold() { return ZaveStyle::palette(QColor(220, 156, 47), 0xDDA94E, 0xBE842B); }
QColor chordTeal() { return ZaveStyle::palette(QColor(99, 143, 130), 0x789585, 0x64887C); }
QColor bassRed() { return ZaveStyle::palette(QColor(203, 82, 39), 0xC35D36, 0xB35130); }
QColor parchment() { return ZaveStyle::palette(QColor(234, 217, 187), 0xEEE4CD, 0x302D26); }
QColor markerInk() { return ZaveStyle::palette(QColor(19, 25, 23), 0x25251F, 0x25251F); }
QColor hollowGround() { return ZaveStyle::palette(QColor(21, 25, 23), 0x242523, 0xE5DDC9); }
} // namespace fretpalette

ZaveFretPalette::ZaveFretPalette(QObject* parent) : QObject(parent) {
    connect(ZaveAppearance::shared(), &ZaveAppearance::selectedThemeChanged, this, &ZaveFretPalette::changed);
}

// ---- The fretboard's values ----

namespace fretboard {

namespace {

bool isStandardGuitar(const std::vector<int>& tuning) {
    const auto& guitar = ZaveGuitarShape::standardTuning();
    // The form with both end iterators compares lengths too, so a tuning with fewer or more
    // strings is simply not standard and nothing is read past an end.
    return std::equal(tuning.begin(), tuning.end(), guitar.begin(), guitar.end());
}

} // namespace

// Row 0 is the last string of the tuning, which puts the highest string of a guitar on top: with
// six strings row 0 reads tuning[5] and row 5 reads tuning[0].
std::vector<Row> rows(const std::vector<int>& tuning) {
    std::vector<Row> out;
    const int strings = int(tuning.size());
    const bool guitar = isStandardGuitar(tuning);
    for (int r = 0; r < strings; ++r) {
        Row row;
        row.row = r;
        row.open = tuning[size_t(strings - 1 - r)];
        // The guitar's two E strings are told apart by case, as guitarists write them.
        row.name = guitar && r == 0 ? QStringLiteral("e") : pitchnames::name(row.open);
        row.accessibleName = pitchnames::octaveName(row.open) + QStringLiteral(" string");
        row.stringThickness = r < 2 ? 1 : 1.5;
        out.push_back(row);
    }
    return out;
}

// Cells come out row by row and, within a row, from fret 0 to lastFret. setCells() compares old
// and new cells by index, so this order has to stay the same from call to call. The count depends
// only on the number of strings.
std::vector<Cell> cells(const std::vector<int>& tuning, const std::vector<int>& chordTones, int root) {
    // Tones are folded to pitch classes, so they may come in any octave, and duplicates just set
    // the same flag again.
    bool tone[12] = {};
    for (int pc : chordTones)
        tone[vtpitch::pitchClass(pc)] = true;
    const int rootPc = vtpitch::pitchClass(root);
    std::vector<Cell> out;
    out.reserve(tuning.size() * fretCount);
    for (const Row& row : rows(tuning)) {
        const QString stringName = pitchnames::octaveName(row.open);
        for (int f = 0; f <= lastFret; ++f) {
            Cell c;
            c.row = row.row;
            c.fret = f;
            c.note = row.open + f;
            const int pc = vtpitch::pitchClass(c.note);
            c.tone = tone[pc];
            // The root is marked only if it is among the chord tones; a chord given without its
            // root shows none.
            c.root = c.tone && pc == rootPc;
            c.label = pitchnames::name(pc);
            c.accessibleName = stringName + QStringLiteral(" string, fret ") + QString::number(f) + QStringLiteral(", ")
                + c.label;
            c.value = c.root ? QStringLiteral("Root") : c.tone ? QStringLiteral("Chord tone") : QString();
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Finds the stretch of frets to show, then makes one mark per string in tuning order. Frets 5 7 7
// 6 5 5 give base 5, highest 7 and a count of 4; a grip from fret 3 to fret 8 gives a count of 6.
Box chordBox(const std::vector<int>& tuning, const std::vector<std::optional<int>>& fingering, int root) {
    Box box;
    std::vector<int> pressed;
    // Open and muted strings do not move the window; with nothing pressed it starts at fret 1.
    for (const auto& fret : fingering)
        if (fret && *fret > 0)
            pressed.push_back(*fret);
    const int lowest = pressed.empty() ? 1 : *std::min_element(pressed.begin(), pressed.end());
    box.base = lowest < 2 ? 1 : lowest;
    box.highest = pressed.empty() ? box.base : *std::max_element(pressed.begin(), pressed.end());
    box.count = std::max(4, box.highest - box.base + 1);

    const std::vector<int> sounding = ZaveFretboardFingering{fingering}.notes(tuning);
    const bool hasBass = !sounding.empty();
    // The bass is the first note that notes() returns. Marks are compared with it by pitch, so two
    // strings sounding that same note are both flagged.
    const int bass = hasBass ? sounding.front() : 0;
    const int rootPc = vtpitch::pitchClass(root);
    for (size_t i = 0; i < tuning.size(); ++i) {
        Mark m;
        m.string = int(i);
        // A fingering shorter than the tuning leaves the remaining strings muted.
        const std::optional<int> fret = i < fingering.size() ? fingering[i] : std::nullopt;
        if (!fret) {
            m.kind = Mark::muted;
        } else if (*fret >= 0) {
            m.kind = *fret == 0 ? Mark::open : Mark::pressed;
            m.fret = *fret;
            m.note = tuning[i] + *fret;
            m.root = vtpitch::pitchClass(m.note) == rootPc;
            m.bass = hasBass && m.note == bass;
            // Named by the open string, whatever note the fret sounds.
            m.accessibleName = pitchnames::octaveName(tuning[i]) + QStringLiteral(" string, fret ")
                + QString::number(*fret);
        }
        box.marks.push_back(std::move(m));
    }
    return box;
}

} // namespace fretboard

// ---- The fretboard's model ----

int ZaveFretCellList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cells.size()); }

QVariant ZaveFretCellList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_cells.size()))
        return {};
    const fretboard::Cell& c = m_cells[size_t(index.row())];
    switch (role) {
    case note: return c.note;
    case noteLabel: return c.label;
    case tone: return c.tone;
    case rootNote: return c.root;
    case cellName: return c.accessibleName;
    case cellValue: return c.value;
    case stringRow: return c.row;
    case fret: return c.fret;
    default: return {};
    }
}

// Delegates bind to these names. A new role needs an entry here, a case in data() and a comparison
// in setCells(), or views will not see it or its changes.
QHash<int, QByteArray> ZaveFretCellList::roleNames() const {
    return {{note, "note"},         {noteLabel, "noteLabel"}, {tone, "tone"},         {rootNote, "rootNote"},
            {cellName, "cellName"}, {cellValue, "cellValue"}, {stringRow, "stringRow"}, {fret, "fret"}};
}

// With an unchanged count the rows keep their identity and only the differing stretches are
// announced: changes in cells 3, 4 and 9 give two signals, one for 3 to 4 and one for 9. A
// different count means another set of rows, so the model is reset.
void ZaveFretCellList::setCells(std::vector<fretboard::Cell> cells) {
    if (cells.size() != m_cells.size()) {
        beginResetModel();
        m_cells = std::move(cells);
        endResetModel();
        return;
    }
    // Runs of changed cells, each told apart.
    size_t i = 0;
    while (i < cells.size()) {
        const auto same = [&](size_t k) { return cells[k] == m_cells[k]; };
        if (same(i)) {
            ++i;
            continue;
        }
        // Only the roles that changed: the delegates re-read those and keep the rest.
        QList<int> roles;
        // Roles are collected over the whole run: if one cell changed its tone and its neighbour
        // its value, both roles are sent for both cells. Qt takes an empty role list to mean that
        // any role may have changed.
        const auto changed = [&roles](bool differs, Role role) {
            if (differs && !roles.contains(role))
                roles.push_back(role);
        };
        size_t end = i;
        while (end < cells.size() && !same(end)) {
            const fretboard::Cell& was = m_cells[end];
            const fretboard::Cell& now = cells[end];
            changed(was.note != now.note, note);
            changed(was.label != now.label, noteLabel);
            changed(was.tone != now.tone, tone);
            changed(was.root != now.root, rootNote);
            changed(was.accessibleName != now.accessibleName, cellName);
            changed(was.value != now.value, cellValue);
            changed(was.row != now.row, stringRow);
            changed(was.fret != now.fret, fret);
            // The move comes after the comparisons because it overwrites the old cell and empties
            // the new one. same() is not asked again about an index that has been moved.
            m_cells[end] = std::move(cells[end]);
            ++end;
        }
        // Sent once the run is stored, so a view that calls data() in response gets the new
        // values. The last index is inclusive, hence end - 1.
        emit dataChanged(index(int(i)), index(int(end - 1)), roles);
        i = end;
    }
}

ZaveFretboardModel::ZaveFretboardModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveFretboardModel::refreshCells() {
    // Cleared before the update, so a queued call still waiting does nothing, and a setter called
    // from a slot during setCells() can schedule another rebuild.
    m_cellsDue = false;
    m_cells.setCells(fretboard::cells(m_tuning, m_tones, m_root));
}

// Joins several changes into one rebuild: setting tuning, tones and root in a row calls this three
// times, but only the first call finds the flag clear and posts. Before componentComplete()
// nothing is posted and the flag stays clear, as that method builds the cells itself.
void ZaveFretboardModel::cellsDue() {
    if (!m_made || std::exchange(m_cellsDue, true))
        return;
    // Queued, so it runs after the setters of the current event. With this as the context object,
    // Qt drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] {
            if (m_cellsDue)
                refreshCells();
        },
        Qt::QueuedConnection);
}

// Qt Quick calls this after the initial properties are set, so the first build sees all of them at
// once and needs no delay.
void ZaveFretboardModel::componentComplete() {
    m_made = true;
    refreshCells();
}

QList<int> ZaveFretboardModel::tuning() const { return {m_tuning.begin(), m_tuning.end()}; }

void ZaveFretboardModel::setTuning(const QList<int>& tuning) {
    std::vector<int> next(tuning.begin(), tuning.end());
    if (next == m_tuning)
        return;
    m_tuning = std::move(next);
    // The rebuild is only queued here, so slots of the signals below still find the old cells.
    // Rows depend on the tuning alone, which is why the other setters do not emit rowsChanged.
    cellsDue();
    emit rowsChanged();
    emit inputsChanged();
}

QList<int> ZaveFretboardModel::chordTones() const { return {m_tones.begin(), m_tones.end()}; }

void ZaveFretboardModel::setChordTones(const QList<int>& tones) {
    std::vector<int> next(tones.begin(), tones.end());
    if (next == m_tones)
        return;
    m_tones = std::move(next);
    cellsDue();
    emit inputsChanged();
}

void ZaveFretboardModel::setRoot(int root) {
    // The root is compared as given, not by pitch class. Moving it by an octave still queues a
    // rebuild, but that finds no differing cell and announces nothing.
    if (root == m_root)
        return;
    m_root = root;
    cellsDue();
    emit inputsChanged();
}

QVariantList ZaveFretboardModel::fingering() const {
    QVariantList out;
    for (const auto& fret : m_fingering)
        out.push_back(fret ? QVariant(*fret) : QVariant::fromValue(nullptr));
    return out;
}

void ZaveFretboardModel::setFingering(const QVariantList& fingering) {
    std::vector<std::optional<int>> next;
    for (const QVariant& v : fingering) {
        bool ok = false;
        const int fret = v.toInt(&ok);
        // Null, invalid and non-numeric entries all become muted strings. The conversion result
        // alone would not do, since a null must not be mistaken for fret 0, the open string.
        next.push_back(v.isNull() || !v.isValid() || !ok ? std::nullopt : std::optional<int>(fret));
    }
    if (next == m_fingering)
        return;
    // No rebuild is asked for, because the cells do not depend on the fingering; it affects only
    // the marks, which are computed on reading.
    m_fingering = std::move(next);
    emit inputsChanged();
}

QVariantList ZaveFretboardModel::rowList() const {
    QVariantList out;
    for (const fretboard::Row& row : fretboard::rows(m_tuning))
        out.push_back(QVariantMap{{QStringLiteral("row"), row.row},
                                  {QStringLiteral("name"), row.name},
                                  {QStringLiteral("accessibleName"), row.accessibleName},
                                  {QStringLiteral("thickness"), row.stringThickness}});
    return out;
}

fretboard::Box ZaveFretboardModel::box() const { return fretboard::chordBox(m_tuning, m_fingering, m_root); }

QVariantList ZaveFretboardModel::markList() const {
    QVariantList out;
    // An empty fingering means no chord to show. Without this return chordBox() would mark each
    // string as muted.
    if (m_fingering.empty())
        return out;
    // Indexed by the value of the mark's kind, so the order has to follow that enum.
    static const QString kinds[] = {QString(), QStringLiteral("muted"), QStringLiteral("open"),
                                    QStringLiteral("pressed")};
    // chordBox() makes its marks from the same tuning, so m.string is a valid index into it below.
    for (const fretboard::Mark& m : box().marks)
        out.push_back(QVariantMap{{QStringLiteral("string"), m.string},
                                  {QStringLiteral("kind"), kinds[m.kind]},
                                  {QStringLiteral("fret"), m.fret},
                                  {QStringLiteral("note"), m.note},
                                  {QStringLiteral("root"), m.root},
                                  {QStringLiteral("bass"), m.bass},
                                  {QStringLiteral("accessibleName"), m.accessibleName},
                                  {QStringLiteral("name"), pitchnames::name(m_tuning[size_t(m.string)])}});
    return out;
}

void ZaveFretboardModel::hear(int note) {
    if (ZaveSession* s = session())
        s->hearChord({note}, false, false);
}

// ---- Drawn grip boxes ----

ZaveGripDrawing::ZaveGripDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The item paints only lines, dots and text, so whatever lies behind it has to show through.
    setOpaquePainting(false);
    setFillColor(Qt::transparent);
    // Leaves room for the widest grid of 180 plus the 50 that layout() keeps free at the sides.
    setImplicitWidth(230);
    setImplicitHeight(194);
    // The colours and fonts are fetched while painting, so a change of theme or text size shows
    // only if a repaint is requested.
    connect(ZaveAppearance::shared(), &ZaveAppearance::selectedThemeChanged, this, [this] { update(); });
    connect(ZaveAppearance::shared(), &ZaveAppearance::textSizeChanged, this, [this] { update(); });
    // setPractice() emits shapeChanged as well, so this one connection covers both inputs of the
    // drawing.
    connect(this, &ZaveGripDrawing::shapeChanged, this, [this] { update(); });
}

void ZaveGripDrawing::setShape(const ZaveGuitarShape& shape) {
    if (shape == m_shape)
        return;
    m_shape = shape;
    emit shapeChanged();
}

QVariantMap ZaveGripDrawing::shapeMap() const {
    QVariantList frets;
    for (int f : m_shape.frets)
        frets.push_back(f);
    return {{QStringLiteral("name"), m_shape.name}, {QStringLiteral("frets"), frets}};
}

// A missing key gives an empty name or no frets, and an entry that is not a number becomes 0, an
// open string. Going through setShape() means an equal map emits no signal.
void ZaveGripDrawing::setShapeMap(const QVariantMap& map) {
    ZaveGuitarShape shape;
    shape.name = map.value(QStringLiteral("name")).toString();
    for (const QVariant& f : map.value(QStringLiteral("frets")).toList())
        shape.frets.push_back(f.toInt());
    setShape(shape);
}

void ZaveGripDrawing::setPractice(bool practice) {
    if (practice == m_practice)
        return;
    m_practice = practice;
    emit shapeChanged();
}

QString ZaveGripDrawing::accessibleLabel() const {
    if (!m_practice)
        return m_shape.name + QStringLiteral(", low E to high E frets: ") + m_shape.fretLabel();
    QStringList strings;
    // Practice mode spells out each string: -1 3 2 0 1 0 reads as mute, fret 3, fret 2, open, fret
    // 1, open.
    for (int f : m_shape.frets)
        strings.push_back(f < 0    ? QStringLiteral("mute")
                          : f == 0 ? QStringLiteral("open")
                                   : QStringLiteral("fret ") + QString::number(f));
    return m_shape.name + QStringLiteral(", low E to high E: ") + strings.join(QStringLiteral(", "));
}

// Computes positions from its arguments alone, without touching the item. The grid starts at y =
// 30 and is 128 high in both modes, either four rows of 32 or 128 divided by the count; paint()
// relies on that height when it draws the strings.
ZaveGripDrawing::Layout ZaveGripDrawing::layout(const ZaveGuitarShape& shape, double width, bool practice) {
    Layout l;
    double gridWidth = 0;
    if (practice) {
        // A fixed four-fret window; a grip reaching past fret 4 starts at its lowest fret.
        int lowest = 0, highest = 0;
        for (int f : shape.frets)
            if (f > 0) {
                // 0 stands for no pressed fret found yet, so the first one is taken as it is.
                lowest = lowest == 0 ? f : std::min(lowest, f);
                highest = std::max(highest, f);
            }
        // Frets 2 4 4 still fit the window from 1 to 4, so base stays 1; frets 5 7 7 start at 5.
        l.base = highest < 5 ? 1 : lowest;
        l.count = 4;
        l.spacing = 32;
        gridWidth = std::clamp(width - 50, 0.0, 180.0);
    } else {
        l.base = shape.diagramBase();
        const int highest = shape.frets.empty() ? 0 : *std::max_element(shape.frets.begin(), shape.frets.end());
        // At least four rows are shown; base 3 with highest fret 8 needs six, each about 21.3
        // high.
        l.count = std::max(4, highest - l.base + 1);
        l.spacing = 128.0 / l.count;
        gridWidth = std::min(180.0, width - 50);
    }
    l.x0 = (width - gridWidth) / 2;
    l.x1 = l.x0 + gridWidth;
    // The thick top line stands for the nut, so it appears only when the window starts at fret 1.
    l.nutWidth = l.base == 1 ? 4 : 1;
    for (size_t k = 0; k < shape.frets.size(); ++k) {
        const int f = shape.frets[k];
        Layout::Mark m;
        m.string = int(k);
        const double x = l.stringX(int(k));
        if (f <= 0) {
            m.kind = f < 0 ? Layout::Mark::muted : Layout::Mark::open;
            m.centre = QPointF(x, 14);
        } else {
            m.kind = Layout::Mark::dot;
            // The half step puts the dot between two fret lines: fret 3 with base 1 and spacing 32
            // lies at 30 + 2.5 * 32 = 110. Open and muted signs sit above the grid instead.
            m.centre = QPointF(x, 30 + (f - l.base + 0.5) * l.spacing);
        }
        l.marks.push_back(m);
    }
    return l;
}

void ZaveGripDrawing::paint(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const double w = width();
    const Layout l = layout(m_shape, w, m_practice);
    const QColor ink = fretpalette::fretInk();
    const QColor parchment = fretpalette::parchment();
    const QColor teal = fretpalette::chordTeal();

    p->setBrush(Qt::NoBrush);
    // One line more than there are rows, since the last row needs its lower edge. Flat caps keep
    // the thick top line from sticking out past the outer strings.
    for (int j = 0; j <= l.count; ++j) {
        const double y = 30 + j * l.spacing;
        p->setPen(QPen(ink, j == 0 ? l.nutWidth : 1, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(QPointF(l.x0, y), QPointF(l.x1, y));
    }
    // The grip diagram's marks are a fixed 18 points; the practice box's follow the text size
    // as far as the box has room (xxxLarge).
    const auto body = zavetextsize::styleSize(ZaveTextStyle::body, zavetextsize::standard);
    QFont marks = m_practice ? ZaveStyle::font(ZaveStyle::Face::text, ZaveStyle::theme(), ZaveStyle::textSize(), body,
                                               ZaveTextStyle::body, -1, true)
                             : ZaveStyle::font(ZaveStyle::Face::text, ZaveStyle::theme(), zavetextsize::standard, 18,
                                               ZaveTextStyle::body);
    for (size_t k = 0; k < m_shape.frets.size(); ++k) {
        const double x = l.stringX(int(k));
        p->setPen(QPen(ink, 1.1, Qt::SolidLine, Qt::FlatCap));
        // 158 is the grid's top at 30 plus its height of 128, so the strings end on the last fret
        // line for any count.
        p->drawLine(QPointF(x, 30), QPointF(x, 158));
    }
    p->setFont(marks);
    for (const Layout::Mark& m : l.marks) {
        if (m.kind == Layout::Mark::dot) {
            p->setPen(Qt::NoPen);
            p->setBrush(teal);
            p->drawEllipse(m.centre, 9, 9);
            continue;
        }
        // Set for each sign, because a dot drawn before it has switched the pen off.
        p->setPen(parchment);
        p->drawText(QRectF(m.centre.x() - 20, m.centre.y() - 14, 40, 28), Qt::AlignCenter,
                    m.kind == Layout::Mark::muted ? QStringLiteral("×") : QStringLiteral("○"));
    }
    if (l.base > 1) {
        p->setFont(ZaveStyle::font(ZaveStyle::Face::text, ZaveStyle::theme(), ZaveStyle::textSize(),
                                   zavetextsize::styleSize(ZaveTextStyle::caption, zavetextsize::standard),
                                   ZaveTextStyle::caption, -1, true));
        p->setPen(fretpalette::rootGold());
        // The starting fret is written to the left of the grid, centred at y = 46, the middle of
        // the first row when there are four rows.
        p->drawText(QRectF(l.x0 - 17 - 20, 46 - 14, 40, 28), Qt::AlignCenter, QString::number(l.base));
    }
    QFont names(QStringLiteral("monospace"));
    names.setStyleHint(QFont::Monospace);
    // A pixel size keeps this line the same at every text size setting, so it does not grow into
    // the grid above.
    names.setPixelSize(11);
    names.setWeight(QFont::Medium);
    p->setFont(names);
    p->setPen(ink);
    p->drawText(QRectF(0, 176 - 10, w, 20), Qt::AlignCenter, QStringLiteral("E   A   D   G   B   E"));
}
