// Runs the notaprint command as a process on a table of diagram descriptions and checks
// exit status, standard error, the PNG's size and pixels at the positions the page promises.

#include "BatterloCore/Groove.h"
#include "Common/Json.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

using common::json::Value;

namespace {

// What one run of the command left behind. An exit code of -1 stands for a run that did not end
// normally, and it also passes a check for a non-zero status; where the exact message is compared
// as well, that comparison tells a refusal from a crash.
struct Result {
    int exitCode = -1;
    QString errors;
    QByteArray output;
};

// `inChild` runs in the child before notaprint starts (to limit what it may write).
Result runNotaprint(const QStringList& args, std::function<void()> inChild = {}) {
    // The process object is local, so a run still going after the 60-second wait is killed when
    // this function returns. The wait is an EXPECT, so the caller still gets a Result and goes on
    // to its own checks.
    QProcess process;
    // The modifier runs after the fork and before the program is loaded, so a limit set there
    // binds the child alone and the test process keeps its own.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(NOTAPRINT_PATH), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    Result r;
    // exitCode() has no meaning for a process that was killed or crashed, so that outcome is
    // mapped to -1.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.errors = QString::fromUtf8(process.readAllStandardError());
    r.output = process.readAllStandardOutput();
    return r;
}

// ASSERT_TRUE leaves only this function, not the test that called it. An existing file is cut to
// nothing first, and the bytes are flushed when f is destroyed at the closing brace, so a command
// started after the call reads the whole content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray jsonBytes(const Value& v) { return QByteArray::fromStdString(v.dump()); }

// A groove in its JSON text form with the given shape; notes on the first step of every beat.
QString notation(qint64 bars, qint64 beats, qint64 denominator, qint64 subdivision, int notes = -1,
                 std::optional<qint64> subdivisionCount = std::nullopt) {
    batterlo::Groove g;
    g.bars = bars;
    g.beats = beats;
    g.denominator = denominator;
    // One entry per beat of every bar unless the caller overrides the count. Two bars of four
    // beats get 8 entries; the refusal table asks for 7 to make a list that does not fit the
    // shape.
    g.subdivisions.assign(std::size_t(subdivisionCount.value_or(bars * beats)), subdivision);
    g.notes.clear();
    // A negative count means one note per beat. A larger one wraps round the same beats: with 4
    // bars of 4 beats, note 16 has flat = 16 % 16 = 0 and lands on the first beat again.
    const int count = notes >= 0 ? notes : int(bars * beats);
    for (int i = 0; i < count; ++i) {
        const qint64 flat = i % std::max<qint64>(bars * beats, 1);
        // The flat beat number splits into bar and beat. In two bars of four, i = 5 gives bar 5 /
        // 4 = 1 and beat 5 % 4 = 1, and being odd it is a snare.
        g.notes.push_back(batterlo::GrooveNote::make(i % 2 ? batterlo::DrumRole::snare : batterlo::DrumRole::kick,
                                                     flat / beats, flat % beats, 0, "normal"));
    }
    return QString::fromStdString(g.toJson().dump());
}

// Entries are numbered from 0, so they differ from each other and are not empty even with an empty
// prefix: strings(3, "") gives "0", "1", "2".
Value strings(int n, const std::string& prefix) {
    Value a = Value::array();
    for (int i = 0; i < n; ++i)
        a.push_back(prefix + std::to_string(i));
    return a;
}

Value repeated(int n, const Value& v) {
    Value a = Value::array();
    for (int i = 0; i < n; ++i)
        a.push_back(v);
    return a;
}

// Keys in extra win over the defaults set here, because they are assigned afterwards. The
// long-caption case relies on this to put 300 letters in place of the usual caption.
Value diagram(const char* kind, Value extra = Value::object()) {
    Value v = {{"kind", kind}, {"title", "Lesson diagram"}, {"caption", "One · two · three · four · five"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        v[it.key()] = it.value();
    return v;
}

// Colour checks on the page (top-left origin, as the PNG stores it).
struct Probe {
    int x, y;
    QColor colour;
    // The largest difference allowed in each channel on the 0–255 scale. The default suits strong
    // colours; probes that must tell two pale papers apart pass a much smaller value.
    int tolerance = 40;
};

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
// Channels are given as fractions of 255, so the paper comes to about 250, 245, 230 and the ink to
// about 23, 31, 26. A probe for ink with a tolerance of 90 still rules out paper, which is some
// 227 away in red.
const QColor kPaper = rgb(0.98, 0.96, 0.90);
const QColor kInk = rgb(0.09, 0.12, 0.10);
const QColor kGold = rgb(0.67, 0.34, 0.19);
const QColor kTeal = rgb(0.12, 0.39, 0.36);
const QColor kKey = rgb(0.88, 0.68, 0.43);
// Only about 11 steps of red separate this from kPaper. With a tolerance of 3 the accepted reds
// are 236–242 here and about 247–253 for the paper, so the two cannot be confused; the default of
// 40 would accept either.
const QColor kStaffPaper = QColor(239, 238, 231);

// Each channel has to be within the tolerance by itself, so a large error in one is not made up
// for by the others. Alpha is not compared.
bool close(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Some ink (a pixel darker than the paper by far) somewhere inside the region.
bool hasInk(const QImage& image, const QRect& region) {
    // QRect's bottom() and right() name the last row and column inside the rectangle, hence the <=
    // in both loops. The region must lie within the image, as reading a pixel outside it gives an
    // undefined result. Ink has a grey value near 27 and paper near 244; gold and teal, near 109
    // and 74, count as ink too.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < 120)
                return true;
    return false;
}

struct Case {
    const char* name;
    Value description;
    // Expected page height in pixels; the width is 1200 in every case, so the table does not hold
    // it.
    int height;
    std::vector<Probe> probes = {};
    std::vector<QRect> inked = {};
};

// A description the command must turn down. The message is stored without its line end, which the
// test adds before comparing.
struct Refusal {
    const char* name;
    Value description;
    const char* message;
};

class Notaprint : public ::testing::Test {
protected:
    // Each test gets its own fixture and so its own empty folder, removed with its contents at the
    // end. Within one test the files stay from run to run, so a later run meets the in.json and
    // out.png of an earlier one.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Overwrites in.json on each call. Tests that count the files in the folder expect that input
    // beside the output.
    Result render(const QByteArray& input, const QString& outName = QStringLiteral("out.png")) {
        writeFile(path("in.json"), input);
        return runNotaprint({path("in.json"), path(outName)});
    }
};

} // namespace

TEST_F(Notaprint, DrawsEveryKind) {
    // One six-value grip for each of the four chords in the progression that uses it.
    Value gripFrets = repeated(4, Value::array({0, 3, 2, 0, 1, 0}));
    const Value sixteen = strings(16, "c");
    // Sixteen slots, the length shared by the three lists of the strum case; the refusal table
    // shows that 12 slots, or a second bar shorter than the first, are turned down.
    Value strumA = repeated(16, "·");
    strumA[0] = "↓";
    strumA[4] = "PM ↓";
    strumA[6] = "↑";
    // Probe positions count from the top, while some of the page's own measures count from the
    // bottom. The circle's centre is 415 from the foot of a 900-high page, so y = 900 - 415 = 485;
    // the ring's right edge is at x = 600 + 250 = 850 and its top at y = 485 - 250 = 235. On the
    // keyboard the first white key starts at 75 and is 131.25 wide, so its middle is near 140 and
    // the next two are near 271 and 403.
    const std::vector<Case> cases = {
        {"circle", diagram("circle", {{"notes", strings(12, "K")}, {"chords", strings(12, "m")}}), 900,
         // The ring (radius 250 round the page point 600, 415 from the bottom) and paper at its centre.
         {{850, 485, kInk, 90}, {600, 235, kInk, 90}, {600, 485, kPaper, 6}}},
        {"progression with grips", diagram("progression", {{"chords", {"C", "Am", "F", "G"}},
                                                           {"durations", {1, 2, 0.5, 1.5}},
                                                           {"progressionFrets", gripFrets}}),
         900,
         // The nut of the first grip: 170 wide, centred in a 275 cell, top at 370 from the top.
         {{150, 370, kInk, 60}}},
        {"progression list", diagram("progression", {{"chords", strings(9, "C")}, {"durations", repeated(9, 1)}}), 900},
        {"groove notation of two bars",
         diagram("groove", {{"grooveNotation", notation(2, 4, 4, 4).toStdString()}}), 900,
         {{50, 200, kStaffPaper, 3}, {50, 430, kStaffPaper, 3}, {50, 400, kPaper, 3}}},
        {"groove notation of four bars without text rows",
         diagram("groove", {{"grooveNotation", notation(4, 3, 8, 3).toStdString()}}), 1340,
         {{50, 880, kStaffPaper, 3}, {50, 1070, kPaper, 3}}},
        {"groove grid of two bars",
         diagram("groove", {{"notes", strings(12, "lane")}, {"chords", repeated(12, "x---x---x---x---")},
                            {"counts", {"1 e & a", "2 e & a"}}}),
         // Cell text sits on the line 250 from the top, the second bar 260 lower.
         900, {}, {QRect(290, 225, 400, 25), QRect(290, 485, 400, 25)}},
        // Rows beyond a four-bar grid are never drawn, so they never make the page taller.
        {"groove notation beside thousands of text rows",
         diagram("groove", {{"grooveNotation", notation(2, 4, 4, 4).toStdString()}, {"notes", strings(6000, "")}}),
         1340},
        {"groove grid of four bars", diagram("groove", {{"notes", strings(24, "lane")},
                                                        {"chords", repeated(24, "x---")},
                                                        {"counts", strings(4, "count")}}),
         1340},
        {"groove text that is not a groove falls back to the grid",
         diagram("groove", {{"grooveNotation", "not a groove"}, {"notes", strings(6, "lane")},
                            {"chords", repeated(6, "x-x-")}, {"counts", {"1 + 2 +"}}}),
         900},
        {"strum", diagram("strum", {{"counts", sixteen}, {"strumA", strumA}, {"strumB", repeated(16, "↓")}}), 900},
        {"chord grip", diagram("chord", {{"notes", {"C", "E", "G"}}, {"chordFrets", {-1, 3, 2, 0, 1, 0}}}), 900,
         // String 1 of six across 360 from x 420, fret 3 in the middle of row 3 of 4.
         {{492, 508, kTeal, 30}, {420, 320, kInk, 60}}},
        {"chord grip refused still writes the page",
         diagram("chord", {{"chordFrets", {0, 2, 2, 1, 0, 0}}, {"stringNames", Value::array()}}), 900,
         {{600, 450, kPaper, 4}}},
        {"chord without frets draws the keyboard", diagram("chord", {{"pitches", {60, 64, 67}}}), 900,
         // 8 white keys 131.25 wide from x 75; C4 and E4 lit, D4 white (below the black keys).
         {{140, 600, kKey, 6}, {271, 600, Qt::white, 4}, {403, 600, kKey, 6}, {206, 450, kInk, 6}}},
        {"scale with dots draws the fretboard",
         diagram("scale", {{"dots", {{0, 3, 0}, {5, 0, 4}}}, {"tonic", 0}}), 900,
         // Fret 3 of the window 3–6: x = 180 + 0.5 × 215; the open dot at x 145 on the top string.
         {{288, 660, kGold, 30}, {145, 370, kTeal, 30}}},
        {"other kind without dots draws the keyboard", diagram("arpeggio", {{"pitches", {0, 127}}}), 900},
    };
    // All cases write the same out.png. The ASSERT on the exit code ends the test at the first
    // failed run, so a page left by the case before is never measured in place of the missing one.
    for (const Case& c : cases) {
        const Result r = render(jsonBytes(c.description));
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.errors.toStdString();
        // A successful run is silent: a warning on standard error fails the case even when the
        // picture is right.
        EXPECT_TRUE(r.errors.isEmpty()) << c.name;
        EXPECT_TRUE(r.output.isEmpty()) << c.name;
        const QImage image(path("out.png"), "PNG");
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.width(), 1200) << c.name;
        EXPECT_EQ(image.height(), c.height) << c.name;
        // Probes are EXPECTs, so one run reports each wrong position of a page, with the colour
        // found and the colour wanted.
        for (const Probe& p : c.probes) {
            const QColor got = image.pixelColor(p.x, p.y);
            EXPECT_TRUE(close(got, p.colour, p.tolerance))
                << c.name << " at " << p.x << "," << p.y << ": " << got.name().toStdString() << " expected "
                << p.colour.name().toStdString();
        }
        for (const QRect& region : c.inked)
            EXPECT_TRUE(hasInk(image, region)) << c.name;
    }
}

// The decoded pixels of a page, row by row as straight RGBA, as a short digest.
QString pixelDigest(const QImage& decoded) {
    // The decoder may hand back different pixel formats for different PNGs. Converting to RGBA8888
    // fixes the byte order, so equal pictures give equal bytes whatever format the file was stored
    // in.
    const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < rgba.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4));
    // 24 hex digits keep the first 96 bits of the SHA-256, enough to tell pages apart while the
    // table stays readable.
    return QString::fromLatin1(hash.result().toHex().left(24));
}

// Every kind's page, pixel for pixel, as the command drew it before its start-up, drawing and
// PNG encoding were made faster: the file's bytes may change, the decoded picture may not.
TEST_F(Notaprint, PagesKeepTheirPixels) {
    // Slots divisible by 3 get a stroke and the rest a dot: 0, 6 and 12 go down, 3, 9 and 15 go
    // up. Slot 4 is a dot at first and is then replaced by the marked stroke, so each kind of cell
    // appears on the page.
    Value strum = Value::array();
    for (int i = 0; i < 16; ++i)
        strum.push_back(i % 3 ? "·" : (i % 2 ? "↑" : "↓"));
    strum[4] = "PM ↓";
    // Three dots on each of six strings, 18 in all. The third value stays within 0–11: string 5 at
    // fret 8 gives (5 * 5 + 8) % 12 = 9, the only one equal to the tonic passed with the fretboard
    // case.
    Value dots = Value::array();
    for (int s = 0; s < 6; ++s)
        for (int f : {5, 7, 8})
            dots.push_back({s, f, (s * 5 + f) % 12});
    // These digests are compared exactly, without the tolerance the probes allow: one channel of
    // one pixel off by one changes the digest. An intended change to a page's look therefore needs
    // its digest taken again.
    const struct {
        const char* name;
        Value description;
        const char* digest;
    } cases[] = {
        {"circle", diagram("circle", {{"notes", strings(12, "K")}, {"chords", strings(12, "m")}}),
         "5083800e65274829777031cc"},
        {"progression with grips",
         diagram("progression", {{"chords", strings(8, "C")}, {"durations", {1, 2, 0.5, 1.5, 1, 1, 1, 3}},
                                 {"progressionFrets", repeated(8, Value::array({-1, 3, 2, 0, 1, 0}))}}),
         "faa37bed2139efc5028b3974"},
        {"progression list", diagram("progression", {{"chords", strings(12, "Cmaj")}, {"durations", repeated(12, 1)}}),
         "cadde4d0905259f6c34384f1"},
        {"groove notation", diagram("groove", {{"grooveNotation", notation(4, 4, 4, 4, 40).toStdString()}}),
         "ed5b57551b82dc54d84f82ee"},
        {"groove notation in eighths", diagram("groove", {{"grooveNotation", notation(2, 3, 8, 3).toStdString()}}),
         "c68ca1d20e5bfecf81cc1ba1"},
        {"groove grid", diagram("groove", {{"notes", strings(24, "lane")},
                                           {"chords", repeated(24, "× · × · × · × · × · × · × · × ·")},
                                           {"counts", strings(4, "1 e & a")}}),
         "90df0652b8bb37e382e924e2"},
        {"strum", diagram("strum", {{"counts", strings(16, "c")}, {"strumA", strum}, {"strumB", repeated(16, "↓")}}),
         "c9d0bcfd9d7099c642ae9102"},
        {"chord grip", diagram("chord", {{"notes", {"C", "E", "G"}}, {"chordFrets", {-1, 3, 2, 0, 1, 0}}}),
         "494f3e40dd030a17c6a7ff76"},
        {"high grip", diagram("chord", {{"chordFrets", {5, 7, 7, 6, 5, 5}}}), "07c539f61faf526005561f11"},
        {"fretboard", diagram("scale", {{"notes", {"A", "C", "D", "E", "G"}}, {"dots", dots}, {"tonic", 9}}),
         "104cc8380e38d0409cf6f8f8"},
        {"keyboard",
         diagram("scale", {{"notes", {"C", "E", "G"}}, {"pitches", {48, 52, 55, 60, 64, 67, 72, 76, 79, 83}}}),
         "91c627f5bb8b7f0c49789dc3"},
        {"long caption cut short", diagram("chord", {{"pitches", {60}}, {"caption", std::string(300, 'w')}}),
         "7defe8874f900905ab7655db"},
    };
    for (const auto& c : cases) {
        const Result r = render(jsonBytes(c.description));
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.errors.toStdString();
        const QImage image(path("out.png"), "PNG");
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(pixelDigest(image), QLatin1String(c.digest)) << c.name;
    }
}

TEST_F(Notaprint, RefusesWithExactMessages) {
    Value nine = strings(9, "s");
    // Many entries sit just past a limit. 33 chords are refused as too many for one page, while 65
    // get the plain "Invalid progression". Grid rows come in sixes, one six per bar, so 7 rows fit
    // no bar and 30 make five bars, over the four that are drawn; 12 rows make two bars, and three
    // count lines do not match. Fret 4000000000 does not fit in a signed 32-bit integer, so
    // narrowing it before the range check could turn it negative.
    const std::vector<Refusal> cases = {
        {"top-level array", Value::array({1, 2}), "Invalid diagram"},
        {"title not a string", Value{{"kind", "circle"}, {"title", 5}}, "Invalid diagram"},
        {"kind missing", Value{{"title", "x"}}, "Invalid diagram"},
        {"circle with 11 chords", diagram("circle", {{"notes", strings(12, "K")}, {"chords", strings(11, "m")}}),
         "Invalid fifths circle"},
        {"progression durations of text", diagram("progression", {{"chords", {"C"}}, {"durations", "1"}}),
         "Invalid progression"},
        {"progression without chords", diagram("progression", {{"chords", Value::array()}, {"durations", Value::array()}}),
         "Invalid progression"},
        {"progression of 65 chords", diagram("progression", {{"chords", strings(65, "C")}, {"durations", repeated(65, 1)}}),
         "Invalid progression"},
        {"progression of 33 chords", diagram("progression", {{"chords", strings(33, "C")}, {"durations", repeated(33, 1)}}),
         "Progression needs multiple diagram pages; retain audio"},
        {"notation of 5 bars", diagram("groove", {{"grooveNotation", notation(5, 4, 4, 4).toStdString()}}),
         "Invalid drum notation"},
        {"notation of 13 beats", diagram("groove", {{"grooveNotation", notation(1, 13, 4, 4).toStdString()}}),
         "Invalid drum notation"},
        {"notation over a half note", diagram("groove", {{"grooveNotation", notation(1, 4, 2, 4).toStdString()}}),
         "Invalid drum notation"},
        {"notation with a subdivision of 5", diagram("groove", {{"grooveNotation", notation(1, 4, 4, 5).toStdString()}}),
         "Invalid drum notation"},
        {"notation with too few subdivisions",
         diagram("groove", {{"grooveNotation", notation(2, 4, 4, 4, -1, 7).toStdString()}}), "Invalid drum notation"},
        {"notation with 1201 notes", diagram("groove", {{"grooveNotation", notation(1, 4, 4, 4, 1201).toStdString()}}),
         "Invalid drum notation"},
        {"grid of 7 rows", diagram("groove", {{"notes", strings(7, "l")}, {"chords", strings(7, "x")}, {"counts", {"1"}}}),
         "Invalid groove grid"},
        {"grid of 30 rows", diagram("groove", {{"notes", strings(30, "l")}, {"chords", strings(30, "x")}, {"counts", strings(5, "c")}}),
         "Invalid groove grid"},
        {"no grid at all", diagram("groove"), "Invalid groove grid"},
        {"a grid of 6000 rows", diagram("groove", {{"notes", strings(6000, "")}}), "Invalid groove grid"},
        {"grid with 3 count lines for 2 bars",
         diagram("groove", {{"notes", strings(12, "l")}, {"chords", strings(12, "x")}, {"counts", strings(3, "c")}}),
         "Missing groove counts"},
        {"strum of 12 slots", diagram("strum", {{"counts", strings(12, "c")}, {"strumA", strings(12, "D")}, {"strumB", strings(12, "D")}}),
         "Invalid strum"},
        {"strum with a short bar B", diagram("strum", {{"counts", strings(8, "c")}, {"strumA", strings(8, "D")}, {"strumB", strings(7, "D")}}),
         "Invalid strum"},
        {"nine strings", diagram("scale", {{"dots", {{0, 1, 0}}}, {"stringNames", nine}}), "Invalid instrument strings"},
        {"dot on a seventh string", diagram("scale", {{"dots", {{6, 3, 0}}}}), "Invalid fret marker"},
        {"dot below fret 0", diagram("scale", {{"dots", {{0, -1, 0}}}}), "Invalid fret marker"},
        {"dot of two values", diagram("scale", {{"dots", {{0, 3}}}}), "Invalid fret marker"},
        {"dot far beyond the last fret", diagram("scale", {{"dots", {{0, 1, 0}, {1, 4000000000, 0}}}}),
         "Invalid fret marker"},
        {"no pitches", diagram("scale"), "Missing keyboard pitches"},
        {"pitch 128", diagram("chord", {{"pitches", {60, 128}}}), "Missing keyboard pitches"},
    };
    // The output exists before the first refusal and is shared by all of them, so a case that
    // touched it would show up at once in its own comparison below.
    writeFile(path("keep.png"), "previous picture");
    for (const Refusal& c : cases) {
        const Result r = render(jsonBytes(c.description), QStringLiteral("keep.png"));
        EXPECT_NE(r.exitCode, 0) << c.name;
        // The whole of standard error must be this one line, so extra output fails as surely as a
        // different wording.
        EXPECT_EQ(r.errors, QString::fromUtf8(c.message) + "\n") << c.name;
        EXPECT_TRUE(r.output.isEmpty()) << c.name;
        QFile kept(path("keep.png"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("previous picture")) << c.name << ": an existing output stays as it was";
        EXPECT_FALSE(QFile::exists(path("out.png"))) << c.name;
    }
}

TEST_F(Notaprint, CommandLineAndInputFile) {
    const QString expected = QStringLiteral("Expected diagram JSON and output PNG\n");
    // No, one and three arguments: the counts on either side of the two that the command takes.
    // The files named need not exist, since the usage message comes first.
    for (const QStringList& args : {QStringList{}, QStringList{path("missing.json")},
                                     QStringList{path("a.json"), path("b.png"), path("c.png")}}) {
        const Result r = runNotaprint(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.errors, expected);
    }

    const Result missing = runNotaprint({path("missing.json"), path("out.png")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_EQ(missing.errors, QStringLiteral("The file does not exist\n"));

    // The folder itself is given as the input: it exists but is no regular file, so it gets a
    // different message from a missing path.
    const Result directory = runNotaprint({dir.path(), path("out.png")});
    EXPECT_NE(directory.exitCode, 0);
    EXPECT_EQ(directory.errors, QStringLiteral("Not a regular file\n"));

    // Nothing ever writes to this FIFO, so a plain open for reading would block until the
    // 60-second wait in runNotaprint ran out. The refusal has to come from the file's type alone.
    ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const Result fifo = runNotaprint({path("fifo"), path("out.png")});
    EXPECT_NE(fifo.exitCode, 0) << "a FIFO is never opened for reading";
    EXPECT_EQ(fifo.errors, QStringLiteral("Not a regular file\n"));

    // A bare number or string is valid JSON by the standard, yet it gets the same message as
    // cut-off text. A top-level array, by contrast, is reported as "Invalid diagram" in the
    // refusal table.
    for (const char* bad : {"42", "{\"kind\": ", "\"text\""}) {
        const Result r = render(QByteArray(bad));
        EXPECT_NE(r.exitCode, 0) << bad;
        EXPECT_EQ(r.errors, QStringLiteral("Malformed JSON\n")) << bad;
    }
    EXPECT_FALSE(QFile::exists(path("out.png")));

    // The link points at a file that does not exist. Following it would give "The file does not
    // exist", so the message below shows that the link itself was examined.
    ASSERT_TRUE(QFile::link(path("missing.json"), path("link.json")));
    const Result link = runNotaprint({path("link.json"), path("out.png")});
    EXPECT_EQ(link.errors, QStringLiteral("Not a regular file\n")) << "links are not followed";

    // The input is good this time, so the failure can only come from the output side. The wording
    // is left open; only a non-zero status and some message are required.
    writeFile(path("in.json"), jsonBytes(diagram("chord", {{"pitches", {60}}})));
    const Result noFolder = runNotaprint({path("in.json"), path("no/such/folder/out.png")});
    EXPECT_NE(noFolder.exitCode, 0);
    EXPECT_FALSE(noFolder.errors.isEmpty());
}

TEST_F(Notaprint, InputSizeLimit) {
    QByteArray description = jsonBytes(diagram("chord", {{"pitches", {60}}}));
    // Spaces after the closing brace are still valid JSON, so the padding changes the size and
    // nothing else. 199999 bytes are accepted, and the one space added later makes 200000, which
    // is refused.
    QByteArray fits = description + QByteArray(199999 - description.size(), ' ');
    ASSERT_EQ(fits.size(), 199999);
    const Result accepted = render(fits);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.errors.toStdString();

    // The accepted run has just written this file; unless it is removed, the check at the end
    // could not show that the refused run wrote nothing.
    QFile::remove(path("out.png"));
    const Result refused = render(fits + ' ');
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.errors, QStringLiteral("Invalid diagram\n"));
    EXPECT_FALSE(QFile::exists(path("out.png")));
}

TEST_F(Notaprint, ReplacesAnExistingOutputWhole) {
    // Far larger than the finished page, so writing over it without cutting it short would leave
    // its tail and keep the size at 5000000.
    writeFile(path("out.png"), QByteArray(5000000, 'x'));
    const Result r = render(jsonBytes(diagram("chord", {{"pitches", {60, 64, 67}}})));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    QFile f(path("out.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    EXPECT_LT(png.size(), 5000000);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(1200, 900));
    // The two files are in.json and out.png. QDir leaves out names that begin with a dot unless
    // Hidden is given, so a leftover temporary of that sort would otherwise go unseen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left behind";
}

// A groove page's legend follows whether the description has a "grooveNotation" entry of any
// type, even one that is not a groove and leaves the grid to be drawn.
TEST_F(Notaprint, TheGrooveLegendFollowsAnyNotationEntry) {
    // Renders the same six-row grid each time, with only the "grooveNotation" entry varying;
    // nullopt leaves the key out altogether. Returned is the strip of the page that holds the
    // legend, from y = 900 - 55 - 27 = 818 and 27 pixels high.
    const auto legendOf = [&](std::optional<Value> entry) {
        Value d = diagram("groove", {{"notes", strings(6, "lane")}, {"chords", repeated(6, "x-x-")},
                                     {"counts", {"1 + 2 +"}}});
        if (entry)
            d["grooveNotation"] = *entry;
        const Result r = render(jsonBytes(d));
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        // The legend's line: 18-point text whose frame's bottom is 55 above the page's foot.
        return QImage(path("out.png"), "PNG").copy(QRect(0, 900 - 55 - 27, 1200, 27));
    };
    const QImage none = legendOf(std::nullopt);
    const QImage text = legendOf(Value("not a groove"));
    const QImage number = legendOf(Value(42));
    ASSERT_FALSE(none.isNull());
    // Shows that the strip really covers the legend; without it, two blank strips would compare as
    // equal and prove nothing.
    EXPECT_TRUE(hasInk(none, none.rect()));
    EXPECT_TRUE(text != none) << "an entry that is not a groove still picks the notation legend";
    EXPECT_TRUE(number == text) << "an entry of another type counts as present";
}

// A PNG that cannot be written whole (the disk takes only the first few kilobytes) is a
// failure: non-zero status, a message, and the old file left as it was, with nothing beside it.
TEST_F(Notaprint, AnOutputThatCannotBeWrittenWholeFailsAndKeepsTheOldFile) {
    writeFile(path("in.json"), jsonBytes(diagram("chord", {{"pitches", {60, 64, 67}}})));
    writeFile(path("out.png"), QByteArray("earlier"));
    // An ignored signal stays ignored and a file size limit stays in force when the new program is
    // loaded. Without SIG_IGN the first write past the limit would kill the command; with it the
    // write fails with an error the command can report. The limit covers files but not pipes, so
    // the message still gets out.
    const Result r = runNotaprint({path("in.json"), path("out.png")}, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 4096 bytes, so an unprivileged command cannot raise its
        // own.
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    EXPECT_NE(r.exitCode, 0) << "a short write is not reported as done";
    EXPECT_FALSE(r.errors.isEmpty());
    QFile f(path("out.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    // in.json and the old out.png; a partly written temporary would make three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no partial file left behind";
}

// The output is a FIFO with a reader at its other end: the PNG goes through it, and the FIFO
// stays a FIFO. A refused description writes nothing into it.
TEST_F(Notaprint, WritesIntoAnExistingFifo) {
    const QString fifo = path("out.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opened without waiting for a writer, so the run cannot block on the test or the other way.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Runs the command while emptying the FIFO at the same time. A pipe holds a limited amount, so
    // a wait for the end before reading, as in runNotaprint, could leave the command blocked on
    // its write.
    const auto runInto = [&](const QByteArray& description) {
        writeFile(path("in.json"), description);
        QProcess process;
        process.start(QStringLiteral(NOTAPRINT_PATH), {path("in.json"), fifo});
        EXPECT_TRUE(process.waitForStarted(30000));
        QByteArray received;
        char buffer[65536];
        QDeadlineTimer deadline(60000);
        // A read that brings nothing does not mean the end: it gives 0 before the command has
        // opened the FIFO and -1 while the command is connected but has nothing waiting. Only the
        // end of the process counts, and as `finished` is set after a read, the loop reads once
        // more before it stops, which picks up bytes written just before the exit.
        for (bool finished = false;;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, n);
                continue;
            }
            // Nothing waiting: done once the writer has ended and the pipe is drained.
            if (finished || deadline.hasExpired())
                break;
            pollfd wait{reader, POLLIN, 0};
            ::poll(&wait, 1, 20);
            // No event loop runs here, so waitForFinished(0) is what lets QProcess notice the
            // exit; state() alone would go on saying the process is running.
            finished = process.state() == QProcess::NotRunning || process.waitForFinished(0);
        }
        // Collects a process that outlived the read deadline; the state check after it fails if
        // the process is still running.
        process.waitForFinished(30000);
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        Result r;
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.errors = QString::fromUtf8(process.readAllStandardError());
        return std::pair{r, received};
    };

    const auto [drawn, png] = runInto(jsonBytes(diagram("chord", {{"pitches", {60, 64, 67}}})));
    EXPECT_EQ(drawn.exitCode, 0) << drawn.errors.toStdString();
    EXPECT_EQ(drawn.errors, QString());
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(1200, 900)) << png.size() << " bytes came through";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";

    // The same read end serves the second run: a reader opened without blocking stays usable after
    // one writer has closed and another opens the FIFO.
    const auto [refused, nothing] = runInto(jsonBytes(Value::array({1, 2})));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.errors, QStringLiteral("Invalid diagram\n"));
    EXPECT_TRUE(nothing.isEmpty());
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ::close(reader);
    // System is needed here because QDir counts a FIFO as a system file; the two entries are
    // in.json and out.fifo.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2)
        << "no temporary left behind";
}

// A regular output is still replaced by a new file, never rewritten in place: a second name for
// the old file keeps the old bytes.
TEST_F(Notaprint, ReplacesARegularOutputRatherThanRewritingIt) {
    writeFile(path("out.png"), "previous picture");
    // A hard link gives the old file a second name. Writing into it would change both names, while
    // putting a new file in its place leaves old.png with the earlier bytes.
    ASSERT_EQ(::link(QFile::encodeName(path("out.png")).constData(), QFile::encodeName(path("old.png")).constData()), 0);
    const Result r = render(jsonBytes(diagram("chord", {{"pitches", {60}}})));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(QImage(path("out.png"), "PNG").size(), QSize(1200, 900));
    QFile old(path("old.png"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous picture"));
}

TEST_F(Notaprint, ExampleFileRenders) {
    // The example is read from the source tree through a path fixed at build time, and the page
    // goes to the temporary folder, so the source tree is not written to.
    const QString example = QStringLiteral(VELTRANE_SOURCE_DIR "/examples/groove.json");
    const Result r = runNotaprint({example, path("example.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(QImage(path("example.png"), "PNG").size(), QSize(1200, 900));
}
