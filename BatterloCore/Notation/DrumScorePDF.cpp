/*
 * Lays a groove out on Letter pages and writes the result as a new PDF. The write function checks
 * the groove and the target path, derives one Geometry, and paints the score pages and then any
 * note pages into a memory buffer. Both kinds of page are opened through the same Pages object, so
 * the page number runs on across them. The target path is written only after painting has ended,
 * and failures detected here are reported as KitError.
 */
#include "BatterloCore/Notation/DrumScorePDF.h"

#include "BatterloCore/Kit.h"
#include "BatterloCore/Notation/DrumScoreRenderer.h"
#include "BatterloCore/Notation/NotationText.h"
#include "Common/Files.h"
#include "Common/Text.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <sys/stat.h>

#include <cmath>

namespace batterlo::DrumScorePDF {

namespace drumscorepdf {
namespace {

using notation::Face;

const QString kInvalid = QStringLiteral("The exercise has invalid measures or subdivisions.");
const QString kExists = QStringLiteral("A PDF already exists at this location.");
const QString kCannotCreate = QStringLiteral("Could not create the notation PDF.");
const QString kCannotLayOut = QStringLiteral("Could not lay out the exercise notes.");

// Lengths on the page are in points, because write sets the resolution to 72 units an inch; 36 is
// half an inch.
constexpr double kMargin = 36;
constexpr double kFirstRowTop = 105;
constexpr double kRowGap = 28;
constexpr double kNoteTop = 110;
constexpr double kNoteLeading = 18;

QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

// A whole number of a value known to be finite and inside the 64-bit range, cut toward zero.
QString whole(double x) { return QString::number(qint64(std::trunc(x))); }

// The limit lies just under 2^63, about 9.22e18, so the cast in whole stays in range. NaN and
// infinities are refused as well.
bool isPrintable(double x) { return std::isfinite(x) && std::fabs(x) < 9.2e18; }

// Page measures that hold for the whole document. Four beats without counts give a portrait page,
// content 540, scale 1 and pitch 28 + 160 = 188, so floor((792 - 140) / 188) = 3 rows fit.
struct Geometry {
    double width = 0;  // page
    double height = 0; // page
    double content = 0;
    double scale = 1;
    double drawing = 0;
    double measure = 0;
    double pitch = 0;
    qint64 rowsPerPage = 1;

    explicit Geometry(const Groove& g) {
        const bool landscape = g.beats > 6;
        width = landscape ? 792 : 612;
        height = landscape ? 612 : 792;
        content = width - 2 * kMargin;
        // Long bars are drawn wider than the page content and then scaled down, which keeps nearly
        // 64 units for a beat. Twelve beats need 880 units against 720 available, a scale of about
        // 0.82.
        drawing = std::max(content, 64.0 * double(g.beats) + 112);
        scale = content / drawing;
        measure = DrumScoreRenderer::measureHeight(g.showCount.value_or(false));
        pitch = kRowGap + measure * scale;
        // The row count is also the step of the loop in drawScorePages, so a zero would keep that
        // loop from advancing.
        rowsPerPage = std::max<qint64>(1, qint64(std::floor((height - 140) / pitch)));
    }
};

// One line at its stated size, cut at its end with "…" when wider than `limit`.
void fitted(QPainter& painter, const QString& text, QPointF baseline, Face face, double size, double limit,
            const QColor& colour) {
    notation::drawTextAtBaseline(painter, notation::truncated(painter, text, face, size, limit), baseline, face,
                                 size, colour);
}

// Keeps references only, so the writer, painter, groove and geometry must outlive it.
class Pages {
public:
    Pages(QPdfWriter& writer, QPainter& painter, const Groove& groove, const Geometry& geometry)
        : m_writer(writer), m_painter(painter), m_groove(groove), m_geometry(geometry) {}

    // Opens a page (the first is already open) and draws its frame.
    void begin(const QString& title) {
        // QPdfWriter opens its first page when painting begins; calling newPage for it too would
        // leave a blank sheet in front.
        if (m_count > 0)
            m_writer.newPage();
        ++m_count;
        const Geometry& g = m_geometry;
        m_painter.fillRect(QRectF(0, 0, g.width, g.height), Qt::white);
        fitted(m_painter, title, {kMargin, 45}, Face::sansBold, 20, g.content, grey(0.08));
        QString subtitle = whole(m_groove.tempo) + QStringLiteral(" BPM \u00B7 ") + QString::number(m_groove.beats)
                           + QLatin1Char('/') + QString::number(m_groove.denominator);
        // Swing is named only above 50. Like the tempo it loses its fraction, so 66.7 prints as
        // 66%.
        if (m_groove.swing > 50)
            subtitle += QStringLiteral(" \u00B7 Swing ") + whole(m_groove.swing) + QLatin1Char('%');
        fitted(m_painter, subtitle, {kMargin, 75}, Face::sans, 11, g.content, grey(0.08));
        fitted(m_painter, QStringLiteral("Batterlo \u00B7 ") + QString::number(m_count),
               {kMargin, g.height - 22}, Face::sans, 9, g.content, grey(0.08));
    }

private:
    QPdfWriter& m_writer;
    QPainter& m_painter;
    const Groove& m_groove;
    const Geometry& m_geometry;
    int m_count = 0;
};

void drawScorePages(Pages& pages, QPainter& painter, const Groove& groove, const Geometry& g) {
    const bool counts = groove.showCount.value_or(false);
    // With 10 bars and 3 rows a page, the pages start at bars 0, 3, 6 and 9.
    for (qint64 first = 0; first < groove.bars; first += g.rowsPerPage) {
        pages.begin(groove.title);
        for (qint64 k = 0; k < g.rowsPerPage && first + k < groove.bars; ++k) {
            const qint64 bar = first + k;
            const double y = kFirstRowTop + double(k) * g.pitch;
            // The scale applies to the staff alone. The caption below is drawn after restore, in
            // page points, so its size stays 9 however far the bar was shrunk.
            painter.save();
            painter.translate(kMargin, y);
            painter.scale(g.scale, g.scale);
            DrumScoreRenderer::draw(groove, bar, QRectF(0, 0, g.drawing, g.measure), painter, counts, {}, false);
            painter.restore();
            fitted(painter, QStringLiteral("Measure ") + QString::number(bar + 1),
                   {kMargin + 4, y + g.measure * g.scale + 14}, Face::sans, 9, g.content - 8, grey(0.08));
        }
    }
}

// The note as stored, broken into lines of the content width; every line break in the text
// ends a line. Lines are drawn page by page from the first baseline down.
void drawNotePages(Pages& pages, QPainter& painter, QPdfWriter& writer, const QString& note, const Geometry& g) {
    QString text = note;
    // Pairs go first; otherwise a CR LF would turn into two line breaks. QTextLayout breaks at the
    // line separator character, not at a plain newline, hence the last replacement.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Passing the writer makes the text measure with the metrics of the PDF device rather than
    // those of the screen.
    QTextLayout layout(text, notation::font(Face::sans, 12, &writer), &writer);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // The lines are handles into layout, so layout must live until the last one is drawn.
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(g.content);
        if (line.textStart() >= text.size())
            break; // the empty line after a closing line break
        // A line that takes no characters would make no progress through the text, so layout stops
        // with an error.
        if (line.textLength() < 1) {
            layout.endLayout();
            throw KitError::invalid(kCannotLayOut);
        }
        line.setPosition(QPointF(0, 0));
        lines.push_back(line);
    }
    layout.endLayout();

    painter.save();
    painter.setPen(grey(0.12));
    size_t next = 0;
    while (next < lines.size()) {
        pages.begin(QStringLiteral("Exercise notes"));
        painter.setPen(grey(0.12));
        // Baselines run from 110 to at most 50 above the page's bottom, 36 lines on a portrait
        // page and 26 on a landscape one. QTextLine draws from its top, so the ascent is
        // subtracted to put the baseline on y.
        for (double y = kNoteTop; y <= g.height - 50 && next < lines.size(); y += kNoteLeading, ++next)
            lines[next].draw(&painter, QPointF(kMargin, y - lines[next].ascent()));
    }
    painter.restore();
}

} // namespace
} // namespace drumscorepdf

void write(const Groove& groove, const QString& path) {
    using namespace drumscorepdf;
    // The bounds on bars and beats are tested before their product is formed, which keeps it at
    // 65536 or less. The subdivision count matters because the renderer silently draws nothing
    // when entries are lacking.
    if (groove.bars < 1 || groove.bars > 1024 || groove.beats < 1 || groove.beats > 64 || groove.denominator < 1
        || groove.subdivisions.size() < size_t(groove.bars * groove.beats) || !isPrintable(groove.tempo)
        || !isPrintable(groove.swing))
        throw KitError::invalid(kInvalid);
    struct stat st {};
    // lstat does not follow links, so even a dangling symbolic link counts as taken. A file that
    // appears during painting is left to writeNew, whose FileExists is reported with the same
    // sentence.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        throw KitError::invalid(kExists);

    const Geometry geometry(groove);
    // The block ends the painter, writer and buffer, in that order, before bytes is used.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            throw KitError::invalid(kCannotCreate);
        QPdfWriter writer(&buffer);
        writer.setTitle(groove.title);
        writer.setCreator(QStringLiteral("Batterlo"));
        writer.setResolution(72);
        // The orientation test must match the one in Geometry, or the drawing would not fit the
        // sheet. Margins are zero because Geometry already accounts for them.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                         groove.beats > 6 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw KitError::invalid(kCannotCreate);
        painter.setRenderHint(QPainter::Antialiasing);
        Pages pages(writer, painter, groove, geometry);
        drawScorePages(pages, painter, groove, geometry);
        // Trimming only decides whether there is anything to print; the note itself is passed on
        // with its spacing intact.
        if (groove.note && !common::text::trimmed(*groove.note).isEmpty())
            drawNotePages(pages, painter, writer, *groove.note, geometry);
        if (!painter.end())
            throw KitError::invalid(kCannotCreate);
    }

    try {
        common::files::writeNew(path, bytes);
    } catch (const common::files::FileExists&) {
        throw KitError::invalid(kExists);
    } catch (const common::files::FileError&) {
        throw KitError::invalid(kCannotCreate);
    }
}

} // namespace batterlo::DrumScorePDF
