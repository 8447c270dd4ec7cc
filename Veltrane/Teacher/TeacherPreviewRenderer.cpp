/*
 * Reads a diagram's JSON form, draws it on a page and can reduce a finished picture to a palette
 * PNG. render writes the diagram to JSON and parses it back, asks canvasHeight for the page height
 * and passes both to paint, which picks one body by the kind and then adds caption and footer.
 * canvasHeight and paint both go through read and isChart, so the height belongs to the layout
 * that is drawn. The keptPng functions work on pictures already drawn and share nothing with
 * render.
 */
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"

#include "Common/Json.h"
#include "BatterloCore/Notation/ChordChart.h"
#include "LessonDiagrams/CircleOfFifths.h"
#include "LessonDiagrams/LessonDiagram.h"
#include "BatterloCore/Notation/NotationFonts.h"
#include "BatterloCore/Notation/StrumScoreRenderer.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace lessondiagram;
using common::json::Value;

namespace {

bool isChordScale(const QString& title) { return title.contains(QStringLiteral("chord scale"), Qt::CaseInsensitive); }

// The fields that the choice of layout and several bodies need. A missing kind, title or list
// reads as empty, so a body must check sizes before it indexes.
struct Reading {
    DiagramFields fields;
    QString kind;
    QString title;
    QStringList notes;
    QStringList chords;
};

// canvasHeight and paint must agree on this test: a chart's height comes from its own layout,
// while a progression titled as a chord scale gets the standard height.
bool isChart(const Reading& r) { return r.kind == QLatin1String("progression") && !isChordScale(r.title); }

// Each body returns false when it stops: the page then keeps what was drawn, without caption
// and footer.
bool drawCircle(DiagramPage& page, const Reading& r) {
    // The loop below indexes both lists up to 11, so a shorter list would be read past its end.
    if (r.notes.size() != 12 || r.chords.size() != 12)
        return false;
    const QPointF c(600, 480);
    page.strokeCircle(c, 220, colours::ink(), 2);
    for (int i = 0; i < 12; ++i) {
        const QPointF outer = fifthsPoint(c, 280, i);
        const QPointF inner = fifthsPoint(c, 150, i);
        // The names sit on rings of radius 280 and 150, outside and inside the drawn circle of
        // 220. Taking 65 from x centres the 130-wide box on its point; the inner boxes do the same
        // with 55 and 110.
        page.text(r.notes[i], outer.x() - 65, outer.y() - 25.5, 130, 34, colours::ink(), true);
        page.text(r.chords[i], inner.x() - 55, inner.y() - 18.75, 110, 25, colours::gold(), true);
    }
    return true;
}

bool drawChordScaleProgression(DiagramPage& page, const Reading& r) {
    const auto n = r.chords.size();
    const std::vector<double> durations = r.fields.numbers("durations").value_or(std::vector<double>{});
    // Without one duration per chord the indexing below would run out of range. Zero chords or
    // more than 64 leave the page with its title alone.
    if (std::size_t(n) != durations.size() || n == 0 || n > 64)
        return false;
    const auto frets = r.fields.integerLists("progressionFrets").value_or(std::vector<std::vector<std::int64_t>>{});
    auto subLabel = [&](qsizetype i) {
        return r.notes.size() == n ? r.notes[i] : durationText(durations[std::size_t(i)]);
    };
    // Grips need a fret list per chord and at most eight chords. With six chords there are four
    // columns of 275, and the fifth chord (i = 4) starts the second row at x0 = 50 and T = 555.
    if (n <= 8 && frets.size() == std::size_t(n)) {
        const qsizetype columns = std::min<qsizetype>(n, 4);
        const double w = 1100.0 / double(columns);
        for (qsizetype i = 0; i < n; ++i) {
            const double x0 = 50 + double(i % columns) * w;
            const double row = double(i / columns);
            const double T = 280 + 275 * row;
            page.text(r.chords[i], x0, T - 48, w, 32, colours::ink(), true);
            page.text(subLabel(i), x0, T + 4, w, 20, colours::gold(), true);
            // A chord with an empty fret list keeps its name and label and has no grip.
            if (!frets[std::size_t(i)].empty())
                drawGrip(page, frets[std::size_t(i)], kGripStringNames,
                         QRectF(x0 + (w - 170) / 2, 370 + 275 * row, 170, 100));
        }
        return true;
    }
    // The plain list: four to a row, 62 apart. The sixth chord (i = 5) lands at x = 340 and T =
    // 342; the integer division i / 4 gives the row before the conversion to double.
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 32); ++i) {
        const double x = 55 + 285 * double(i % 4);
        const double T = 280 + 62 * double(i / 4);
        page.text(r.chords[i], x, T - 40.5, 275, 27);
        page.text(durationText(durations[std::size_t(i)]), x, T - 0.5, 275, 17, colours::gold());
    }
    // With 33 to 64 chords the first 32 are drawn, and false then keeps caption and footer off the
    // page.
    return n <= 32;
}

bool drawGroove(DiagramPage& page, const Reading& r) {
    if (const auto text = r.fields.string("grooveNotation")) {
        // Notation that decodes decides the matter: it is drawn as a staff, or the body stops.
        // Text that does not decode falls through to the grid made from notes, chords and counts.
        if (const auto groove = decodeNotation(*text)) {
            if (!isDrawableNotation(*groove))
                return false;
            drawGrooveStaff(page, *groove);
            return true;
        }
    }
    return drawGrooveGrid(page, r.notes, r.chords, r.fields.stringsOrEmpty("counts"), GridFace::proportional) ==
           GrooveGridResult::drawn;
}

bool drawStrum(DiagramPage& page, const Reading& r) {
    const QStringList counts = r.fields.stringsOrEmpty("counts");
    const QStringList a = r.fields.stringsOrEmpty("strumA"), b = r.fields.stringsOrEmpty("strumB");
    // Both patterns need one entry per count, and a bar has 8 or 16 counts here.
    if ((counts.size() != 8 && counts.size() != 16) || a.size() != counts.size() || b.size() != counts.size())
        return false;
    // The two panels span y 205 to 445 and 460 to 700, which leaves 15 between them.
    batterlo::StrumScoreRenderer::draw(a, counts, QStringLiteral("A"), QRectF(45, 205, 1110, 240), page.painter());
    batterlo::StrumScoreRenderer::draw(b, counts, QStringLiteral("B"), QRectF(45, 460, 1110, 240), page.painter());
    return true;
}

bool drawChord(DiagramPage& page, const Reading& r) {
    drawNotesLine(page, r.notes);
    const auto frets = r.fields.integersOrEmpty("chordFrets");
    // Frets take precedence over pitches: a chord that has both is shown as a grip, and the
    // keyboard is the fallback.
    if (!frets.empty())
        drawGrip(page, frets, r.fields.strings("stringNames").value_or(kGripStringNames), QRectF(420, 320, 360, 300));
    else
        drawKeyboard(page, r.fields.integersOrEmpty("pitches"));
    return true;
}

// Takes the kinds paint does not name, a missing kind included. Dots choose the fretboard; without
// them the pitches go on a keyboard.
bool drawOther(DiagramPage& page, const Reading& r) {
    drawNotesLine(page, r.notes);
    const auto dots = r.fields.integerLists("dots").value_or(std::vector<std::vector<std::int64_t>>{});
    if (dots.empty()) {
        drawKeyboard(page, r.fields.integersOrEmpty("pitches"));
        return true;
    }
    return drawFretboard(page, dots, r.fields.stringsOrEmpty("stringNames"), r.fields.integer("tonic")) ==
           FretboardResult::drawn;
}

Reading read(const Value& description) {
    DiagramFields fields(description);
    return Reading{fields, fields.string("kind").value_or(QString()), fields.string("title").value_or(QString()),
                   fields.stringsOrEmpty("notes"), fields.stringsOrEmpty("chords")};
}

} // namespace

std::optional<double> TeacherPreviewRenderer::canvasHeight(const Value& description) {
    const Reading r = read(description);
    if (isChart(r)) {
        // The chart may refuse its chords and durations; the empty height then makes render give
        // up before an image is created.
        const auto height = batterlo::ChordChartRenderer::canvasHeight(
            r.chords, r.fields.numbers("durations").value_or(std::vector<double>{}));
        if (!height)
            return std::nullopt;
        return double(*height);
    }
    if (r.kind == QLatin1String("groove")) {
        // Tall enough for every staff bar above the caption, as notaprint draws it.
        std::optional<qint64> staffBars;
        // The same two tests as in drawGroove, so a bar count is passed on just when the staff
        // will be drawn. Otherwise the height is asked for with the number of notes alone.
        if (const auto text = r.fields.string("grooveNotation"))
            if (const auto groove = decodeNotation(*text); groove && isDrawableNotation(*groove))
                staffBars = groove->bars;
        return grooveCanvasHeight(r.notes.size(), staffBars);
    }
    return double(kStandardHeight);
}

void TeacherPreviewRenderer::paint(const Value& description, double height, QPainter& painter) {
    batterlo::notation::ensureFonts();
    const Reading r = read(description);
    DiagramPage page(painter, height);
    drawBackground(page);
    // A title holding an arrow, such as "C → G", is replaced by a general heading. r.title itself
    // is unchanged, so isChart still sees the real one.
    const bool arrowTitle = r.kind == QLatin1String("progression") && r.title.contains(QStringLiteral("\u2192"));
    drawTitle(page, arrowTitle ? QStringLiteral("Chord progression") : r.title);

    bool finished = true;
    if (r.kind == QLatin1String("circle")) {
        finished = drawCircle(page, r);
    } else if (isChart(r)) {
        // The box starts at y = 190 and is 300 shorter than the page, so it ends 110 above the
        // bottom edge, leaving room for caption and footer.
        batterlo::ChordChartRenderer::draw(r.chords, r.fields.numbers("durations").value_or(std::vector<double>{}),
                                           r.fields.stringsOrEmpty("counts"), QRectF(50, 190, 1100, height - 300),
                                           painter);
    } else if (r.kind == QLatin1String("progression")) {
        finished = drawChordScaleProgression(page, r);
    } else if (r.kind == QLatin1String("groove")) {
        finished = drawGroove(page, r);
    } else if (r.kind == QLatin1String("strum")) {
        finished = drawStrum(page, r);
    } else if (r.kind == QLatin1String("chord")) {
        finished = drawChord(page, r);
    } else {
        finished = drawOther(page, r);
    }
    if (!finished)
        return;
    const QString caption = r.fields.string("caption").value_or(QString());
    if (r.kind == QLatin1String("groove"))
        drawGrooveCaption(page, caption, r.fields.has("grooveNotation"));
    else
        drawCaption(page, caption);
    drawFooter(page);
}

namespace {

// Premultiplied distance, so that colours hardly seen (nearly transparent) count for little.
int previewColourDistance(QRgb a, QRgb b) {
    // Two fully transparent colours are at distance 0 whatever their channels hold. The largest
    // distance, opaque white to transparent, is 4 × 255² = 260100, well within an int.
    const auto channel = [](QRgb c, int shift) { return int((c >> shift) & 0xFF) * qAlpha(c) / 255; };
    int sum = 0;
    for (const int shift : {16, 8, 0}) {
        const int d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    const int alpha = qAlpha(a) - qAlpha(b);
    return sum + alpha * alpha;
}

} // namespace

// Works in two passes: the first counts the colours and keeps the most used, the second writes
// each pixel as an index into that palette.
QByteArray TeacherPreviewRenderer::keptPng(const QImage& drawn) {
    if (drawn.isNull())
        return {};
    // The scan lines are read as QRgb below, which needs 32-bit pixels, and the colour table takes
    // colours that are not premultiplied.
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    // Colours by how many pixels have them; fully transparent pixels are all one colour.
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Counted a run of one colour at a time.
        QRgb run = qAlpha(line[0]) == 0 ? 0u : line[0];
        qint64 length = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = qAlpha(line[x]) == 0 ? 0u : line[x];
            if (c != run) {
                // Pixels are added when their run ends, which saves a hash lookup per pixel.
                counts[run] += length;
                run = c;
                length = 0;
            }
            ++length;
        }
        // The row's last run has no colour change after it and would go uncounted without this
        // line.
        counts[run] += length;
    }
    std::vector<std::pair<qint64, QRgb>> byUse;
    byUse.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byUse.emplace_back(it.value(), it.key());
    // Equal counts are ordered by colour value. The hash's own order can differ from run to run,
    // and without the second key so could the palette and the bytes of the PNG.
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // An index is one byte, so entry 256 would wrap round to 0.
    if (byUse.size() > 256)
        byUse.resize(256);
    QList<QRgb> palette;
    QHash<QRgb, uchar> index;
    for (const auto& [uses, colour] : byUse) {
        // The size before the append is the position the colour is about to take, so these two
        // lines must stay in this order.
        index.insert(colour, uchar(palette.size()));
        palette << colour;
    }
    // Every other colour takes its nearest kept colour, worked out once per colour.
    const auto nearest = [&](QRgb c) {
        const auto found = index.constFind(c);
        if (found != index.cend())
            return *found;
        int best = 0, bestDistance = std::numeric_limits<int>::max();
        // The strict comparison gives a tie to the earlier entry, which is the colour used at
        // least as often.
        for (int i = 0; i < palette.size(); ++i)
            if (const int d = previewColourDistance(c, palette[i]); d < bestDistance)
                best = i, bestDistance = d;
        index.insert(c, uchar(best));
        return uchar(best);
    };
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        // Runs of one colour are the rule on a diagram's page: looked up once a run.
        QRgb last = 0;
        // Must match last = 0, the value that transparent pixels are turned into; a row that
        // begins transparent uses this index with no colour change. Opaque black is 0xFF000000 and
        // so is not confused with it.
        uchar lastIndex = nearest(0u);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = qAlpha(from[x]) == 0 ? 0u : from[x];
            if (c != last) {
                last = c;
                lastIndex = nearest(c);
            }
            // Fetching scanLine for each row matters: Qt pads rows to four bytes, so a row 5
            // pixels wide takes 8 bytes.
            to[x] = lastIndex;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // the strongest compression: kept for as long as the lesson is
    if (!writer.write(indexed))
        return {};
    return png;
}

QByteArray TeacherPreviewRenderer::keptPng(const QByteArray& png) {
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        return png;
    const QByteArray kept = keptPng(image);
    // An empty result means the palette form could not be written. At equal size the given bytes
    // are kept.
    return !kept.isEmpty() && kept.size() < png.size() ? kept : png;
}

std::optional<QImage> TeacherPreviewRenderer::render(const TeacherDiagram& diagram) {
    Value description;
    try {
        // Going through text gives paint the same form as a description read from storage, and a
        // diagram that cannot be written as JSON is caught here.
        description = common::json::parse(common::json::writeBytes(diagram.toJson()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!description.is_object())
        return std::nullopt;
    const auto height = canvasHeight(description);
    if (!height)
        return std::nullopt;
    // The height is cut to whole pixels here, while paint receives the uncut value.
    QImage image(kPageWidth, int(*height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels, which would show wherever nothing is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(description, *height, painter);
    // The return value is built before the locals are destroyed, so without this the image would
    // be handed out with a painter still active on it.
    painter.end();
    return image;
}
