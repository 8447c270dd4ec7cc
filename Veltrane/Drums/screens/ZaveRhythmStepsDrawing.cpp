/*
 * Turns one lane of the grid model into a picture in two stages. look() gathers the lane's steps,
 * sizes and resolved colours into a plain value, and the static image() and paint() work from that
 * value alone. Property setters and the model's signals all meet in lookChanged, which asks for a
 * redraw. Pictures are kept at two levels, whole lanes by Look and single step faces by Face, so
 * whatever changes the painted result has to be a field of one of these keys.
 */
#include "Veltrane/Drums/screens/ZaveRhythmStepsDrawing.h"

#include "Veltrane/Drums/screens/DrumRowsModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmGridModel.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

KeptDrawings<ZaveRhythmStepsDrawing::Look>& stepDrawings() {
    // A look per sounding column while the groove plays, and one per edit.
    static KeptDrawings<ZaveRhythmStepsDrawing::Look> kept(8 * 1024);
    return kept;
}

// Sets the alpha outright rather than scaling it, so a colour that was already translucent loses
// its own alpha.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// A step's corners, and its outline's: the outline is drawn inside the step.
constexpr double stepRadius = 3;

// A step's rounded face (fill, wash, beat divider, outline) at one size: many steps share one,
// so a drawing stamps it instead of painting each step's curves again. The mark and the
// off-grid bar stand clear of the divider and the outline, so they are drawn over the face.
struct Face {
    // Size in logical points; the kept image has this size times the pixel ratio, so 20 by 36 at
    // ratio 2 is 40 by 72 pixels.
    QSize size;
    double pixelRatio = 1;
    QColor fill;
    QColor wash;
    QColor divider;
    double outlineWidth = 1;
    QColor outline;
    bool operator==(const Face&) const = default;
};

// Hashes the same fields as the defaulted equality compares. A field missing here would only cost
// collisions, but something painted and missing from Face would bring back the wrong picture.
size_t qHash(const Face& face, size_t seed) {
    return qHashMulti(seed, face.size.width(), face.size.height(), face.pixelRatio, colorKey(face.fill),
                      colorKey(face.wash), colorKey(face.divider), face.outlineWidth, colorKey(face.outline));
}

KeptDrawings<Face>& stepFaces() {
    static KeptDrawings<Face> kept(1024);
    return kept;
}

// Inside a rectangle, as a Rectangle's border is.
void outlined(QPainter* painter, const QRectF& r, double radius, double penWidth, const QColor& pen) {
    // A pen is centred on its path, so the path moves in by half the pen and the radius shrinks
    // with it. With a pen of 2 and radius 3 the path lies 1 inside with radius 2, and the stroke's
    // outer edge falls on the rectangle with radius 3.
    const double inset = penWidth / 2;
    painter->setPen(QPen(pen, penWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

QImage faceImage(const Face& face) {
    return stepFaces().get(face, face.size * face.pixelRatio, face.pixelRatio, [&face](QPainter* painter) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r(QPointF(0, 0), QSizeF(face.size));
        painter->setPen(Qt::NoPen);
        painter->setBrush(face.fill);
        painter->drawRoundedRect(r, stepRadius, stepRadius);
        // The wash goes over the fill and is translucent, so the articulation's colour still shows
        // while the step sounds.
        if (face.wash.isValid()) {
            painter->setBrush(face.wash);
            painter->drawRoundedRect(r, stepRadius, stepRadius);
        }
        if (face.divider.isValid())
            painter->fillRect(QRectF(0, 0, 1, r.height()), face.divider);
        outlined(painter, r, stepRadius, face.outlineWidth, face.outline);
    });
}

} // namespace

// Each cell's hash seeds the next, so the order of cells counts. The rectangle's height is left
// out because look() gives every cell the same one; looks that differ only there collide and are
// told apart by equality.
size_t qHash(const ZaveRhythmStepsDrawing::Look& look, size_t seed) {
    size_t cells = seed;
    for (const ZaveRhythmStepsDrawing::Cell& cell : look.cells)
        cells = qHashMulti(cells, cell.rect.x(), cell.rect.y(), cell.rect.width(), colorKey(cell.fill), colorKey(cell.wash),
                           cell.mark, cell.offGrid, colorKey(cell.divider), cell.outlineWidth, colorKey(cell.outline),
                           cell.ringed);
    return qHashMulti(seed, look.size.width(), look.size.height(), look.pixelRatio, cells, colorKey(look.cream),
                      colorKey(look.gold), colorKey(look.focusRing), look.markFont.key());
}

ZaveRhythmStepsDrawing::ZaveRhythmStepsDrawing(QQuickItem* parent) : ZaveDrawingItem(parent) {
    connect(this, &ZaveRhythmStepsDrawing::lookChanged, this, [this] { redraw(); });
}

void ZaveRhythmStepsDrawing::setGrid(ZaveRhythmGridModel* grid) {
    if (grid == m_grid)
        return;
    // The connections have two senders, the grid and its steps model, so their handles are kept
    // and cut one by one. Otherwise the former grid would go on triggering redraws here.
    for (const auto& connection : std::as_const(m_watching))
        disconnect(connection);
    m_watching.clear();
    m_grid = grid;
    if (grid) {
        const auto changed = [this] { emit lookChanged(); };
        DrumRowsModel* steps = grid->steps();
        // A paint changes one step: only its lane is drawn again.
        const auto stepsChanged = [this](const QModelIndex& from, const QModelIndex& to) {
            // Reads the grid again through the guarded pointer, which turns null if the grid is
            // destroyed while this connection still stands.
            const DrumRowsModel* rows = m_grid ? m_grid->steps() : nullptr;
            for (int row = from.row(); rows && row <= to.row(); ++row) {
                if (rows->data(rows->index(row), rows->role("laneIndex")).toInt() == m_lane) {
                    // One match is enough: a change covering several steps of this lane asks for a
                    // single redraw.
                    emit lookChanged();
                    return;
                }
            }
        };
        // Apart from dataChanged, these signals lead to a redraw whichever lane they concern. A
        // new signal belongs in this list too, or setGrid() would not disconnect it.
        m_watching = {connect(steps, &QAbstractItemModel::dataChanged, this, stepsChanged),
                      connect(steps, &QAbstractItemModel::modelReset, this, changed),
                      connect(steps, &QAbstractItemModel::rowsInserted, this, changed),
                      connect(steps, &QAbstractItemModel::rowsRemoved, this, changed),
                      connect(grid, &ZaveRhythmGridModel::layoutChanged, this, changed),
                      connect(grid, &ZaveRhythmGridModel::soundingChanged, this, changed),
                      connect(grid, &ZaveRhythmGridModel::cursorChanged, this, changed)};
    }
    // Sent for a null grid as well, so that the old steps give way to a look without cells.
    emit lookChanged();
}

// Copies all that painting needs, since the drawing happens on a worker, where neither the item
// nor the model may be read.
ZaveRhythmStepsDrawing::Look ZaveRhythmStepsDrawing::look() const {
    Look look;
    look.size = size();
    look.pixelRatio = pixelRatio();
    look.cream = m_cream;
    look.gold = m_gold;
    look.focusRing = m_focusRing;
    // Only the weight is settled here; paint() picks the pixel size for each mark.
    look.markFont.setBold(true);
    if (!m_grid || !m_grid->available())
        return look;
    const DrumRowsModel* steps = m_grid->steps();
    const int laneIndex = steps->role("laneIndex"), startTick = steps->role("startTick"),
              endTick = steps->role("endTick"), beginsBeat = steps->role("beginsBeat"),
              beginsGroup = steps->role("beginsGroup"), articulation = steps->role("articulation"),
              symbol = steps->role("symbol"), offGrid = steps->role("offGrid"), selected = steps->role("selected");

    // A double of at least 1: it prevents a division by zero and keeps the tick divisions below
    // from being integer ones.
    const double duration = std::max(m_grid->durationTicks(), 1);
    const double stepArea = std::max(width() - m_labelWidth, 1.0);
    const int soundingTick = m_grid->soundingTick();
    // A row of the whole steps model, not a position within the lane; −1 matches no row, so no
    // ring is drawn.
    const int cursor = m_showsCursor ? m_grid->cursor() : -1;
    for (int i = 0; i < steps->count(); ++i) {
        const QModelIndex at = steps->index(i);
        if (steps->data(at, laneIndex).toInt() != m_lane)
            continue;
        const int start = steps->data(at, startTick).toInt();
        // With a width of 424, a label width of 40 and 1920 ticks, a step from 240 to 360 has
        // cellX 88 and cellWidth 24. It is drawn 22 wide from x 89, leaving a point free on either
        // side.
        const double cellX = start / duration * stepArea + m_labelWidth;
        const double cellWidth = (steps->data(at, endTick).toInt() - start) / duration * stepArea;
        const double stepWidth = std::max(cellWidth - 2, 1.0);

        Cell cell;
        // On whole points, as the scene graph places a rectangle: straight edges stay sharp.
        cell.rect = QRectF(std::round(cellX + (cellWidth - stepWidth) / 2), ringMargin, std::ceil(stepWidth),
                           std::ceil(m_rowHeight));
        const QString hit = steps->data(at, articulation).toString();
        // An empty articulation means no hit; one that is neither ghost nor accent gets the full
        // teal.
        cell.fill = hit.isEmpty()                   ? faded(m_raised, 0.55)
                    : hit == QLatin1String("ghost")  ? faded(m_teal, 0.38)
                    : hit == QLatin1String("accent") ? m_brick
                                                     : m_teal;
        // Compares with the step's start only, so a tick inside a step lights nothing.
        const bool sounding = soundingTick == start;
        if (sounding)
            cell.wash = faded(m_gold, hit.isEmpty() ? 0.3 : 0.2);
        cell.mark = steps->data(at, symbol).toString();
        cell.offGrid = steps->data(at, offGrid).toInt() >= 1;
        if (steps->data(at, beginsBeat).toBool())
            cell.divider = faded(m_muted, steps->data(at, beginsGroup).toBool() ? 0.8 : 0.4);
        const bool isSelected = steps->data(at, selected).toBool();
        cell.outlineWidth = sounding || isSelected ? 2 : 1;
        // Sounding wins over selected: a selected step turns gold while it sounds and then goes
        // back to sage.
        cell.outline = sounding ? m_gold : isSelected ? m_sage : m_rule;
        cell.ringed = i == cursor;
        look.cells.append(cell);
    }
    return look;
}

QImage ZaveRhythmStepsDrawing::image(const Look& look) {
    return stepDrawings().get(look, keptDrawingPixels(look.size, look.pixelRatio), look.pixelRatio,
                              [&look](QPainter* painter) { paint(painter, look); });
}

void ZaveRhythmStepsDrawing::paint(QPainter* painter, const Look& look) {
    painter->setRenderHint(QPainter::Antialiasing);
    for (const Cell& cell : look.cells) {
        const QRectF& r = cell.rect;
        // look() has already rounded the sizes up to whole numbers, so toSize() loses nothing and
        // steps of equal width share a face.
        const Face face{r.size().toSize(), look.pixelRatio, cell.fill, cell.wash, cell.divider, cell.outlineWidth,
                        cell.outline};
        painter->drawImage(r.topLeft(), faceImage(face));
        if (!cell.mark.isEmpty()) {
            // As large as it fits, up to 14 pixels, at least 3.
            const double room = std::max(r.width() - 2, 1.0);
            QFont font = look.markFont;
            // A step 22 wide starts at 14 pixels with room for 20; one 6 wide starts at 8 with
            // room for 4. The loop then shrinks the font until the mark fits or 3 is reached.
            int pixels = int(std::min(std::max(r.width() - 3, 8.0), 14.0));
            font.setPixelSize(pixels);
            while (pixels > 3 && QFontMetricsF(font).horizontalAdvance(cell.mark) > room) {
                font.setPixelSize(--pixels);
            }
            painter->setFont(font);
            painter->setPen(look.cream);
            painter->drawText(QRectF(r.center().x() - room / 2, r.top(), room, r.height()), Qt::AlignCenter, cell.mark);
        }
        if (cell.offGrid)
            painter->fillRect(QRectF(r.left() + 2, r.bottom() - 6, std::max(r.width() - 4, 0.0), 3), look.gold);
        // The ring's outer edge is 3 outside the step, exactly ringMargin, and its pen of 2 leaves
        // a gap of 1 around the step.
        if (cell.ringed)
            outlined(painter, r.adjusted(-3, -3, 3, 3), 6, 2, look.focusRing);
    }
}
