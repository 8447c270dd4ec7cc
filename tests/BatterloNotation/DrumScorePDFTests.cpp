/*
 * Writes grooves with DrumScorePDF::write into temporary folders and reads the files back with
 * QPdfDocument, checking page count, page size, text and embedded fonts. longGroove supplies the
 * input, and open and Opened turn a file into pages, text and measure numbers that can be
 * compared. Failures go through outcome, whose result is the error message, or "ok" when nothing
 * was thrown. The remaining tests look at the folder itself, since a refused write must neither
 * leave a file nor touch one that exists.
 */
#include "BatterloCore/Notation/DrumScorePDF.h"
#include "GrooveFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// This file's own names, kept apart from the other test files of a unity batch.
namespace drumscorepdftests {

using batterlo::DrumRole;
using batterlo::Groove;
using fixtures::groove;
using testsupport::outcome;

namespace {

const QString kInvalid = QStringLiteral("The exercise has invalid measures or subdivisions.");
const QString kExists = QStringLiteral("A PDF already exists at this location.");

// A groove of `bars` bars in beats/4, a kick on every beat and hats on every step.
Groove longGroove(qint64 bars, qint64 beats = 4) {
    Groove g = groove(beats, 4, std::vector<qint64>(size_t(beats), 4), {}, bars);
    for (qint64 bar = 0; bar < bars; ++bar)
        for (qint64 beat = 0; beat < beats; ++beat) {
            // Kick and snare take turns, kick on the even beats counted from 0. Each beat also
            // gets four closed hats, the first of them accented.
            g.notes.push_back(batterlo::GrooveNote::make(beat % 2 ? DrumRole::snare : DrumRole::kick, bar, beat, 0,
                                                         QStringLiteral("normal")));
            for (qint64 step = 0; step < 4; ++step)
                g.notes.push_back(batterlo::GrooveNote::make(DrumRole::hatClosed, bar, beat, step,
                                                             step == 0 ? QStringLiteral("accent")
                                                                       : QStringLiteral("normal")));
        }
    g.title = QStringLiteral("Long Groove");
    // Tempo and swing have fractions on purpose: the header has to show 120 and 62%, where
    // rounding would give 121 and 63%.
    g.tempo = 120.9;
    g.swing = 62.7;
    return g;
}

struct Opened {
    // A QPdfDocument can be neither copied nor moved, so it is held by pointer to let open()
    // return this struct by value.
    std::unique_ptr<QPdfDocument> document = std::make_unique<QPdfDocument>();

    int pages() const { return document->pageCount(); }
    QString text(int page) const { return document->getAllText(page).text(); }
    QSizeF size(int page) const { return document->pagePointSize(page); }
    // The "Measure n" captions of every page, in page order.
    std::vector<std::vector<int>> measures() const {
        static const QRegularExpression caption(QStringLiteral("Measure (\\d+)"));
        std::vector<std::vector<int>> out;
        for (int p = 0; p < pages(); ++p) {
            std::vector<int> on;
            for (const auto& m : caption.globalMatch(text(p)))
                on.push_back(m.captured(1).toInt());
            // A page without captions still adds an empty list, so the result has one element per
            // page and notes pages appear as {}.
            out.push_back(on);
        }
        return out;
    }
};

Opened open(const QString& path) {
    Opened o;
    // An ASSERT cannot be used in a function that returns a value, so after a failed load the test
    // carries on with an empty document.
    EXPECT_EQ(o.document->load(path), QPdfDocument::Error::None) << path.toStdString();
    return o;
}

QString lines(int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("Line %1 of the practice notes").arg(i);
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(DrumScorePDF, LongGrooveIsPagedWithHeaderFooterAndNotePages) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("groove.pdf"));
    Groove g = longGroove(8);
    // 40 lines: 36 fit a portrait page, the rest continue on a second notes page.
    g.note = QStringLiteral("  Count aloud & keep the hats even.\n") + lines(39);
    batterlo::DrumScorePDF::write(g, path);

    const Opened pdf = open(path);
    // Three pages of music for eight bars at three a page, then two of notes. The test stops here
    // on a mismatch because later checks use page indexes up to 4.
    ASSERT_EQ(pdf.pages(), 5);
    EXPECT_EQ(pdf.document->metaData(QPdfDocument::MetaDataField::Title).toString(), "Long Groove");
    EXPECT_EQ(pdf.document->metaData(QPdfDocument::MetaDataField::Creator).toString(), "Batterlo");
    for (int p = 0; p < pdf.pages(); ++p) {
        EXPECT_EQ(pdf.size(p), QSizeF(612, 792)) << p;
        const QString text = pdf.text(p);
        EXPECT_TRUE(text.contains(QStringLiteral("120 BPM \u00B7 4/4 \u00B7 Swing 62%"))) << p << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Batterlo \u00B7 %1").arg(p + 1))) << p;
        // Only the music pages carry the title as heading; the notes pages have their own.
        EXPECT_TRUE(text.contains(p < 3 ? QStringLiteral("Long Groove") : QStringLiteral("Exercise notes"))) << p;
    }
    // Three bars a page, as R = (792 - 140) / 188 = 3.
    EXPECT_EQ(pdf.measures(), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}, {7, 8}, {}, {}}));
    // The note as stored, leading spaces and all, then continued on the next page.
    EXPECT_TRUE(pdf.text(3).contains(QStringLiteral("Count aloud & keep the hats even.")));
    EXPECT_TRUE(pdf.text(3).contains(QStringLiteral("Line 35 of the practice notes")));
    EXPECT_FALSE(pdf.text(3).contains(QStringLiteral("Line 36 of the practice notes")));
    EXPECT_TRUE(pdf.text(4).contains(QStringLiteral("Line 36 of the practice notes")));
    EXPECT_TRUE(pdf.text(4).contains(QStringLiteral("Line 39 of the practice notes")));

    // The fonts travel inside the file.
    const QByteArray bytes = *testsupport::readFile(path);
    // FontFile2 is the PDF key for an embedded TrueType font. These names can be searched for in
    // the raw bytes because they stand there uncompressed.
    EXPECT_TRUE(bytes.contains("/FontFile2"));
    EXPECT_TRUE(bytes.contains("DejaVuSans-Bold"));

    // A page to look at.
    const QImage page = pdf.document->render(0, QSize(1224, 1584));
    ASSERT_FALSE(page.isNull());
    const QString shots = QStringLiteral(VELTRANE_BINARY_DIR) + QStringLiteral("/test-output");
    // Saving an image does not create missing folders. The pictures go to the build folder rather
    // than the temporary one, so they remain after the test.
    QDir().mkpath(shots);
    EXPECT_TRUE(page.save(shots + QStringLiteral("/notation-pdf-page1.png")));
    EXPECT_TRUE(pdf.document->render(3, QSize(1224, 1584)).save(shots + QStringLiteral("/notation-pdf-notes.png")));
}

TEST(DrumScorePDF, PageShapeAndRowsFollowTheMeter) {
    struct Case {
        const char* name;
        qint64 beats;
        qint64 bars;
        bool counts;
        QSizeF size;
        std::vector<std::vector<int>> measures;
    };
    // Four beats give a portrait page, seven or more a landscape one. A landscape page has room
    // for (612 - 140) / 188 = 2 bars by the same sum as above. At 64 beats it takes eight, which
    // could not fit at 188 each, so the row height depends on the meter. Showing counts does not
    // alter the paging at seven beats.
    const Case cases[] = {
        {"4/4 with counts", 4, 4, true, {612, 792}, {{1, 2, 3}, {4}}},
        {"seven beats", 7, 3, false, {792, 612}, {{1, 2}, {3}}},
        {"seven beats with counts", 7, 3, true, {792, 612}, {{1, 2}, {3}}},
        {"twelve beats", 12, 3, false, {792, 612}, {{1, 2}, {3}}},
        {"sixty-four beats", 64, 9, false, {792, 612}, {{1, 2, 3, 4, 5, 6, 7, 8}, {9}}},
    };
    for (const Case& c : cases) {
        // Each case needs a new folder, because write refuses a path that already holds a file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.pdf"));
        Groove g = longGroove(c.bars, c.beats);
        // Straight swing is left out of the header, which the last check of the loop relies on.
        g.swing = 50;
        g.showCount = c.counts;
        batterlo::DrumScorePDF::write(g, path);
        const Opened pdf = open(path);
        EXPECT_EQ(pdf.size(0), c.size) << c.name;
        EXPECT_EQ(pdf.measures(), c.measures) << c.name;
        EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("120 BPM \u00B7 %1/4").arg(c.beats))) << c.name;
        EXPECT_FALSE(pdf.text(0).contains(QStringLiteral("Swing"))) << c.name;
    }
}

TEST(DrumScorePDF, BlankNoteAddsNoPages) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.pdf"));
    Groove g = longGroove(2);
    // A note made only of spaces, tabs and line breaks counts as no note, so the two bars stay on
    // a single page.
    g.note = QStringLiteral(" \n\t\n ");
    batterlo::DrumScorePDF::write(g, path);
    EXPECT_EQ(open(path).pages(), 1);
}

TEST(DrumScorePDF, RefusalsLeaveNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(Groove&)> change;
        QString expected;
    };
    // Each change breaks one thing in a valid two-bar groove. Where the bars or beats go over the
    // limit, the subdivisions are resized to bars times beats, so that the limit itself causes the
    // refusal and not a short list. Too few subdivisions are refused, while a surplus is accepted.
    const Case cases[] = {
        {"no bars", [](Groove& g) { g.bars = 0; }, kInvalid},
        {"1025 bars", [](Groove& g) { g.bars = 1025; g.subdivisions.assign(1025 * 4, 4); }, kInvalid},
        {"no beats", [](Groove& g) { g.beats = 0; }, kInvalid},
        {"65 beats", [](Groove& g) { g.beats = 65; g.subdivisions.assign(65 * 2, 4); }, kInvalid},
        {"denominator 0", [](Groove& g) { g.denominator = 0; }, kInvalid},
        {"a subdivision short", [](Groove& g) { g.subdivisions.pop_back(); }, kInvalid},
        {"tempo not a number", [](Groove& g) { g.tempo = std::nan(""); }, kInvalid},
        {"swing too large to print", [](Groove& g) { g.swing = 1e300; }, kInvalid},
        {"extra subdivisions are fine", [](Groove& g) { g.subdivisions.push_back(4); }, "ok"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.pdf"));
        Groove g = longGroove(2);
        c.change(g);
        EXPECT_EQ(outcome([&] { batterlo::DrumScorePDF::write(g, path); }), c.expected) << c.name;
        // Hidden files are listed as well, so a temporary file with a leading dot would also be
        // noticed.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, c.expected == "ok" ? QStringList{QStringLiteral("g.pdf")} : QStringList{}) << c.name;
    }
}

TEST(DrumScorePDF, NeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.pdf"));
    {
        // The inner scope closes the file, which puts its contents on disk before write looks at
        // the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a good PDF");
    }
    EXPECT_EQ(outcome([&] { batterlo::DrumScorePDF::write(longGroove(1), path); }), kExists);
    EXPECT_EQ(testsupport::readFile(path), QByteArray("a good PDF"));
    // A dangling link counts as something there too.
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    // Creates a link whose target does not exist. QFile::exists follows links and would report
    // nothing there, so the refusal needs a check of the link itself.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.pdf")), link));
    EXPECT_EQ(outcome([&] { batterlo::DrumScorePDF::write(longGroove(1), link); }), kExists);
    // Writing through the link would have created its target.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowhere.pdf"))));
    // A missing folder cannot take the file.
    EXPECT_EQ(outcome([&] { batterlo::DrumScorePDF::write(longGroove(1), dir.filePath(QStringLiteral("no/g.pdf"))); }),
              QStringLiteral("Could not create the notation PDF."));
    // QDir lists a dangling link only when the System filter is set. The folder must hold just the
    // file and the link that the test made itself.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("g.pdf"), QStringLiteral("link.pdf")}));
}

} // namespace drumscorepdftests
