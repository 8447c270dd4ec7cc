/*
 * Turns a JSON diagram description into a PNG page. The bytes are parsed into an object, its kind
 * selects a drawing function, and the painted bitmap is encoded; the command path also reads the
 * description from a file and writes the result out. Both entry points, run and renderDescription,
 * share the parsing and rendering steps, and a failed check anywhere below them throws Stop, which
 * they turn into a message. Drawing goes through the shared page, with UpPage in between where
 * positions are given with y upward.
 */
#include "notaprint/Notaprint.h"

#include "notaprint/PngEncoder.h"

#include "LessonDiagrams/CircleOfFifths.h"
#include "LessonDiagrams/LessonDiagram.h"
#include "Common/Files.h"
#include "Common/Json.h"

#include <QImage>
#include <QPainter>
#include <QFile>
#include <QSaveFile>

#include <sys/mman.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace notaprint {

namespace {

using namespace lessondiagram;
using common::json::Value;

// Every check that stops the run throws one of these with its message.
struct Stop {
    // Reaches the caller as it stands: run prints it and renderDescription copies it out.
    QString message;
};

constexpr qint64 kMaxInputBytes = 199999;

// The page in the command's own coordinates: origin at the bottom-left, y upward. This is
// the one place where those positions become the top-down page coordinates the shared
// drawing uses. A text's frame (x, y, width, 1.5 × size) has its bottom edge at y.
class UpPage {
public:
    explicit UpPage(DiagramPage& page) : m_page(page) {}

    // Depends on the page's own height, so a position keeps its distance from the bottom edge
    // whatever the page's size.
    double flip(double y) const { return m_page.height() - y; }

    void text(const QString& s, double x, double y, double width = 1100, double size = 30,
              const QColor& colour = colours::ink(), bool centred = false) {
        // The page's text takes a top edge, and the frame is 1.5 × size tall: at size 30 the top
        // lies 45 above y.
        m_page.text(s, x, flip(y) - 1.5 * size, width, size, colour, centred);
    }
    void line(double x1, double y1, double x2, double y2, double width = 2) {
        m_page.line(x1, flip(y1), x2, flip(y2), width);
    }
    // A circle inscribed in the square with lower-left corner (x, y).
    void strokeCircleInSquare(double x, double y, double side, double width) {
        // The call drawCircle makes, (350, 165) with side 500, gives centre (600, 415) and radius
        // 250.
        m_page.strokeCircle(QPointF(x + side / 2, flip(y + side / 2)), side / 2, colours::ink(), width);
    }
    // A chord box whose top line runs from (x, y) to (x + w, y), strings hanging down by h.
    bool grip(const std::vector<std::int64_t>& frets, double x, double y, double w, double h,
              const QStringList& names) {
        return drawGrip(m_page, frets, names, QRectF(x, flip(y), w, h));
    }

private:
    DiagramPage& m_page;
};

struct Description {
    // A reference, not a copy: the parsed value must outlive the Description.
    const Value& object;
    DiagramFields fields;
    QString kind;
    QString title;
    QStringList notes;
    QStringList chords;
};

// The last resort of drawChord without frets and of drawInstrument without dots, so for either one
// the run stops only when the pitches cannot be drawn as well.
void keyboardOrStop(DiagramPage& page, const DiagramFields& fields) {
    if (!drawKeyboard(page, fields.integersOrEmpty("pitches")))
        throw Stop{QStringLiteral("Missing keyboard pitches")};
}

void drawCircle(UpPage& up, const Description& d) {
    // Twelve of each are needed because the loop below indexes both lists up to 11.
    if (d.notes.size() != 12 || d.chords.size() != 12)
        throw Stop{QStringLiteral("Invalid fifths circle")};
    up.strokeCircleInSquare(350, 165, 500, 2);
    for (int i = 0; i < 12; ++i) {
        // Upward y: the shared direction with its vertical part turned over.
        const QPointF along = fifthsDirection(i);
        // (600, 415) is the centre of the circle drawn above. Notes sit on its rim and chords 85
        // further in; subtracting half the frame's width centres each one. A direction of (0, -1),
        // straight up on the page, puts the note's frame at x = 600 - 65 = 535 and y = 415 + 250 -
        // 45 = 620.
        up.text(d.notes[i], 600 + 250 * along.x() - 65, 415 - 250 * along.y() - 45, 130, 34, colours::ink(), true);
        up.text(d.chords[i], 600 + 165 * along.x() - 55, 415 - 165 * along.y() - 45, 110, 25, colours::gold(), true);
    }
}

void drawProgression(UpPage& up, const Description& d) {
    const auto n = d.chords.size();
    const std::vector<double> durations = d.fields.numbers("durations").value_or(std::vector<double>{});
    if (n < 1 || n > 64 || std::size_t(n) != durations.size())
        throw Stop{QStringLiteral("Invalid progression")};
    // 33 to 64 chords pass the check above but do not fit one page, so they get their own message;
    // 32 fill eight rows, the last at 620 - 62 × 7 = 186.
    if (n >= 33)
        throw Stop{QStringLiteral("Progression needs multiple diagram pages; retain audio")};
    const auto frets = d.fields.integerLists("progressionFrets").value_or(std::vector<std::vector<std::int64_t>>{});
    // Chord boxes need one fret list per chord and at most two rows of four; otherwise the plain
    // text grid below is used.
    if (n <= 8 && frets.size() == std::size_t(n)) {
        const qsizetype columns = std::min<qsizetype>(n, 4);
        const double cw = 1100.0 / double(columns);
        for (qsizetype i = 0; i < n; ++i) {
            const double x = 50 + cw * double(i % columns);
            const double y = 620 - 275 * double(i / columns);
            up.text(d.chords[i], x, y, cw, 32, colours::ink(), true);
            up.text(durationText(durations[std::size_t(i)]), x, y - 34, cw, 18, colours::gold(), true);
            // An empty list leaves just the chord's name and duration in its cell. Otherwise the
            // box, 170 wide, is centred in the column.
            if (!frets[std::size_t(i)].empty())
                up.grip(frets[std::size_t(i)], x + (cw - 170) / 2, y - 90, 170, 100, kGripStringNames);
        }
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const double x = 55 + 285 * double(i % 4);
        const double y = 620 - 62 * double(i / 4);
        up.text(d.chords[i], x, y, 275, 27);
        up.text(durationText(durations[std::size_t(i)]), x, y - 25, 275, 17, colours::gold());
    }
}

void drawGroove(DiagramPage& page, const Description& d, const std::optional<batterlo::Groove>& notation) {
    if (notation) {
        // Decoded notation takes precedence over the grid, and if it cannot be drawn the run stops
        // instead of falling back to the grid.
        if (!isDrawableNotation(*notation))
            throw Stop{QStringLiteral("Invalid drum notation")};
        drawGrooveStaff(page, *notation);
        return;
    }
    switch (drawGrooveGrid(page, d.notes, d.chords, d.fields.stringsOrEmpty("counts"), GridFace::monospaced)) {
    case GrooveGridResult::invalidGrid:
        throw Stop{QStringLiteral("Invalid groove grid")};
    case GrooveGridResult::missingCounts:
        throw Stop{QStringLiteral("Missing groove counts")};
    case GrooveGridResult::drawn:
        break;
    }
}

void drawStrum(UpPage& up, const Description& d) {
    const QStringList counts = d.fields.stringsOrEmpty("counts");
    const QStringList rows[2] = {d.fields.stringsOrEmpty("strumA"), d.fields.stringsOrEmpty("strumB")};
    const auto n = counts.size();
    // Both rows are indexed by the column of counts, so all three lists must have the same length,
    // 8 or 16.
    if ((n != 8 && n != 16) || rows[0].size() != n || rows[1].size() != n)
        throw Stop{QStringLiteral("Invalid strum")};
    const double cw = 1040.0 / double(n);
    // Text size for marks that start with PM, held to the column: 8 columns are 130 wide and give
    // 30, 16 are 65 wide and give 27.3.
    const double pm = std::min(cw * 0.42, 30.0);
    for (int row = 0; row < 2; ++row) {
        const double y = 570 - 200 * row;
        up.text(row == 0 ? QStringLiteral("A") : QStringLiteral("B"), 35, y - 10, 50, 30);
        for (qsizetype j = 0; j < n; ++j) {
            const double x = 100 + cw * double(j);
            up.text(counts[j], x, y + 65, cw, 23, colours::ink(), true);
            up.line(x + cw / 2, y, x + cw / 2, y + 42, 1);
            const QString& s = rows[row][j];
            const double size = s.startsWith(QStringLiteral("PM")) ? pm : 38;
            const QColor colour = s == QStringLiteral("\u00B7") ? colours::grey() : colours::gold();
            up.text(s, x, y - 30, cw, size, colour, true);
        }
    }
}

void drawChord(DiagramPage& page, UpPage& up, const Description& d) {
    drawNotesLine(page, d.notes);
    const auto frets = d.fields.integersOrEmpty("chordFrets");
    if (frets.empty()) {
        keyboardOrStop(page, d.fields);
        return;
    }
    const QStringList names = d.fields.strings("stringNames").value_or(kGripStringNames);
    up.grip(frets, 420, 580, 360, 300, names);
}

// Reached for each kind that render does not match by name, so an unknown kind also ends here and
// needs either dots or pitches.
void drawInstrument(DiagramPage& page, const Description& d) {
    drawNotesLine(page, d.notes);
    const auto dots = d.fields.integerLists("dots").value_or(std::vector<std::vector<std::int64_t>>{});
    if (dots.empty()) {
        keyboardOrStop(page, d.fields);
        return;
    }
    switch (drawFretboard(page, dots, d.fields.stringsOrEmpty("stringNames"), d.fields.integer("tonic"))) {
    case FretboardResult::tooManyStrings:
        throw Stop{QStringLiteral("Invalid instrument strings")};
    case FretboardResult::invalidMarker:
        throw Stop{QStringLiteral("Invalid fret marker")};
    case FretboardResult::drawn:
        break;
    }
}

QByteArray readDescription(const QString& path) {
    const auto read = common::files::readRegularFile(path, kMaxInputBytes);
    if (read.bytes)
        return *read.bytes;
    switch (read.failure) {
    case common::files::ReadFailure::tooLarge:
        throw Stop{QStringLiteral("Invalid diagram")};
    case common::files::ReadFailure::missing:
        throw Stop{QStringLiteral("The file does not exist")};
    case common::files::ReadFailure::notRegular:
        throw Stop{QStringLiteral("Not a regular file")};
    case common::files::ReadFailure::unreadable:
        break;
    }
    throw Stop{QStringLiteral("The file could not be read")};
}

Value parseDescription(const QByteArray& data) {
    Value value;
    try {
        value = common::json::parse(data);
    } catch (const common::DecodingError& e) {
        throw Stop{e.message()};
    }
    // Only objects and arrays may stand at the top level; a bare value is malformed.
    if (!value.is_object() && !value.is_array())
        throw Stop{QStringLiteral("Malformed JSON")};
    // An array passes the check above but stops here, so [] reports an invalid diagram while a
    // bare 5 reports malformed JSON.
    if (!value.is_object())
        throw Stop{QStringLiteral("Invalid diagram")};
    return value;
}

// The page's pixels, made present in one step. Touched page by page on the first paint, a
// fresh page faults in some thousand times, which costs more than drawing it. Large pages
// where the system offers them; the ordinary allocation when it refuses.
QImage blankPage(int width, int height) {
    constexpr size_t huge = size_t(2) << 20;
    const size_t bytes = size_t(width) * 4 * size_t(height);
    // One large page (2 MiB) to spare, so the start can be rounded up to a 2 MiB boundary and
    // still have the full pixel size behind it.
    const size_t reserved = bytes + huge;
    void* memory = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // Adding huge - 1 and clearing the low 21 bits rounds up: an address 4096 past a boundary
    // moves forward by 2 MiB - 4096, and an aligned one stays where it is.
    auto* pixels = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(memory) + huge - 1) & ~(huge - 1));
    ::madvise(pixels, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(pixels, bytes, MADV_POPULATE_WRITE);
#endif
    // munmap needs the start and length that mmap was given, not the rounded pointer the image
    // holds, so both travel with the image and are released when its last copy goes.
    struct Mapping {
        void* start;
        size_t length;
    };
    return QImage(pixels, width, height, width * 4, QImage::Format_ARGB32_Premultiplied,
                  [](void* info) {
                      const auto* mapping = static_cast<Mapping*>(info);
                      ::munmap(mapping->start, mapping->length);
                      delete mapping;
                  },
                  new Mapping{memory, reserved});
}

QByteArray render(const Value& object) {
    DiagramFields fields(object);
    const auto kind = fields.string("kind");
    const auto title = fields.string("title");
    if (!kind || !title)
        throw Stop{QStringLiteral("Invalid diagram")};

    const bool isGroove = *kind == QLatin1String("groove");
    std::optional<batterlo::Groove> notation;
    if (isGroove) {
        if (const auto text = fields.string("grooveNotation"))
            notation = decodeNotation(*text);
    }
    double height = kStandardHeight;
    if (isGroove) {
        // Left empty for notation that cannot be drawn: the page is then sized as for the grid,
        // and drawGroove stops the run later.
        std::optional<qint64> staffBars;
        if (notation && isDrawableNotation(*notation))
            staffBars = notation->bars;
        height = grooveCanvasHeight(fields.stringsOrEmpty("notes").size(), staffBars);
    }

    // Faces register on first use, so a page loads only the fonts it draws with.
    QImage bitmap = blankPage(kPageWidth, int(height));
    if (bitmap.isNull())
        throw Stop{QStringLiteral("Could not create the page")};
    // No clearing pass: the background below covers every pixel with an opaque colour.
    {
        // The enclosing braces end the painter before the bitmap is encoded, so painting is
        // finished when the pixels are read. If a drawing function throws, the painter still goes
        // before the image it paints on.
        QPainter painter(&bitmap);
        if (!painter.isActive())
            throw Stop{QStringLiteral("Could not create the page")};
        DiagramPage page(painter, height);
        UpPage up(page);
        drawBackground(page);
        drawTitle(page, *title);

        const Description d{object, fields, *kind, *title, fields.stringsOrEmpty("notes"),
                            fields.stringsOrEmpty("chords")};
        const QString caption = fields.string("caption").value_or(QString());
        if (d.kind == QLatin1String("circle"))
            drawCircle(up, d);
        else if (d.kind == QLatin1String("progression"))
            drawProgression(up, d);
        else if (isGroove)
            drawGroove(page, d, notation);
        else if (d.kind == QLatin1String("strum"))
            drawStrum(up, d);
        else if (d.kind == QLatin1String("chord"))
            drawChord(page, up, d);
        else
            drawInstrument(page, d);

        if (isGroove)
            drawGrooveCaption(page, caption, fields.has("grooveNotation"));
        else
            drawCaption(page, caption);
        drawFooter(page);
    }

    const QByteArray png = encodePng(bitmap);
    if (png.isEmpty())
        throw Stop{QStringLiteral("Could not encode the PNG")};
    return png;
}

// A device or FIFO named as the output is written to as it is: a temporary renamed over it
// would put a plain file in its place (or fail), and the reader at the other end gets nothing.
bool isExistingSpecialFile(const QString& path) {
    // stat follows symbolic links, so a link to a device counts as the device. A path that does
    // not exist yet goes to the atomic writer.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

void writeDirectly(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Stop{file.errorString()};
    if (file.write(bytes) != bytes.size())
        throw Stop{file.errorString()};
    file.close();
    // Checked again after closing, since a failure may be reported only then.
    if (file.error() != QFileDevice::NoError)
        throw Stop{file.errorString()};
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    // The bytes go to a temporary file that commit renames over the target, so a failure leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Stop{file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        // Copied first, because cancelWriting puts its own text in errorString.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Stop{reason};
    }
    if (!file.commit())
        throw Stop{file.errorString()};
}

} // namespace

std::optional<QByteArray> renderDescription(const QByteArray& description, QString* error) {
    try {
        return render(parseDescription(description));
    } catch (const Stop& stop) {
        // error may be null, and it is left untouched on success.
        if (error)
            *error = stop.message;
        return std::nullopt;
    }
}

int run(const QStringList& args, std::FILE* errors) {
    try {
        if (args.size() != 3)
            throw Stop{QStringLiteral("Expected diagram JSON and output PNG")};
        const QByteArray data = readDescription(args[1]);
        const Value object = parseDescription(data);
        // The PNG is complete before the output is opened, so a bad description leaves an existing
        // file alone.
        const QByteArray png = render(object);
        if (isExistingSpecialFile(args[2]))
            writeDirectly(args[2], png);
        else
            writeAtomically(args[2], png);
        return 0;
    } catch (const Stop& stop) {
        std::fprintf(errors, "%s\n", stop.message.toUtf8().constData());
        std::fflush(errors);
        return 1;
    }
}

} // namespace notaprint
