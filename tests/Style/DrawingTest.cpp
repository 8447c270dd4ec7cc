/*
 * Checks the console and print drawing code at two levels. Geometry helpers that return plain
 * rectangles, radii or line positions are compared with worked numbers, so those tests need no
 * picture. For the canvases, a Look carries the values that decide the pixels: image() must return
 * a kept picture equal to what paint() draws for that Look, and must hand the same one back when
 * asked again. Reuse is recognised by QImage::cacheKey() and visible change by comparing pixels.
 * KeptLook runs this sequence for several canvas types, and the last test drives the KeptDrawings
 * store from two threads.
 */
#include "support/TestSupport.h"

#include "Veltrane/Style/ZaveConsoleCanvases.h"
#include "Veltrane/Style/ZaveConsoleMaterials.h"
#include "Veltrane/Style/ZavePrintArtwork.h"
#include "Veltrane/Style/ZaveTempoDigits.h"

#include <QPainter>
#include <QSemaphore>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

// The sets fix what each bar index means: 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower
// left, 5 lower right, 6 bottom. So 1 lights {2, 5}, and 7 adds the top bar to make {0, 2, 5}.
// They are compared as vectors, so the ascending order counts as well.
TEST(TempoDigits, SegmentTableLightsTheSevenSegmentDigits) {
    const std::vector<std::vector<int>> expected = {
        {0, 1, 2, 4, 5, 6}, {2, 5},          {0, 2, 3, 4, 6}, {0, 2, 3, 5, 6},    {1, 2, 3, 5},
        {0, 1, 3, 5, 6},    {0, 1, 3, 4, 5, 6}, {0, 2, 5},    {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 5, 6},
    };
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ(ZaveTempoDigits::sets()[digit], expected[digit]) << digit;
}

// Digits come most significant first. Zero must still give one digit, since an empty list would
// leave a tempo of 0 with no bars at all.
TEST(TempoDigits, DigitsSkipTheSign) {
    EXPECT_EQ(ZaveTempoDigits::digits(120), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ZaveTempoDigits::digits(-85), (std::vector<int>{8, 5}));
    EXPECT_EQ(ZaveTempoDigits::digits(0), (std::vector<int>{0}));
}

TEST(TempoDigits, BarsOfTheWorkedExample) {
    // 120 on 43 x 29: cell 14.33, thickness 1.863, the digits start at 1, 15.33 and 29.67.
    const auto bars = ZaveTempoDigits::bars(120, QSizeF(43, 29));
    // Three digits of seven bars each, stored digit by digit, so bar s of digit n is at index 7 *
    // n + s.
    ASSERT_EQ(bars.size(), 21u);
    // c is the cell width, t the bar thickness and d the digit width, which is the cell less a 3
    // point gap: 14.33 - 3 = 11.33.
    const double c = 43.0 / 3, t = 0.13 * c, d = c - 3;
    EXPECT_NEAR(t, 1.863, 0.001);
    EXPECT_NEAR(bars[1].rect.left(), 1, 1e-9);             // digit 1, upper left bar
    // A right-hand bar ends at the digit's right edge: 1 + 11.33 - 1.863 = 10.47.
    EXPECT_NEAR(bars[2].rect.left(), 10.47, 0.01);         // digit 1, upper right bar
    // Bar 1 lies on the digit's left edge, so its left side shows where the digit starts: 1 +
    // 14.33 = 15.33, and one cell further on 29.67.
    EXPECT_NEAR(bars[7 + 1].rect.left(), 15.33, 0.01);     // digit 2 starts
    EXPECT_NEAR(bars[14 + 1].rect.left(), 29.67, 0.01);    // digit 0 starts
    EXPECT_NEAR(bars[0].rect.width(), d - 2 * t, 1e-9);    // L = 7.607
    EXPECT_NEAR(bars[0].rect.width(), 7.607, 0.001);
    // The middle bar is centred on half the height, so its top is 14.5 - 0.93 = 13.57, while the
    // bottom bar ends exactly at 29 and starts at 27.14.
    EXPECT_NEAR(bars[3].rect.top(), 14.5 - t / 2, 1e-9);
    EXPECT_NEAR(bars[6].rect.top(), 29 - t, 1e-9);
    EXPECT_NEAR(bars[0].radius, t / 3, 1e-9);
    // Only the first seven bars are gathered, those of the leading 1. The unlit ones are in the
    // list too, with lit false, which is why the count above does not depend on the digits shown.
    std::set<int> lit;
    for (int s = 0; s < 7; ++s)
        if (bars[s].lit)
            lit.insert(s);
    EXPECT_EQ(lit, (std::set<int>{2, 5})) << "every unlit bar is still drawn, faintly";
}

TEST(TempoDigits, CellsShareTheCanvasAndBarsKeepAMinimumThickness) {
    EXPECT_EQ(ZaveTempoDigits::bars(0, QSizeF(32, 29)).size(), 7u);
    // A single digit has a cell of 32, so it starts at 1, is 32 - 3 = 29 wide and ends at 30.
    EXPECT_NEAR(ZaveTempoDigits::bars(0, QSizeF(32, 29))[2].rect.right(), 32 - 3 + 1, 1e-9)
        << "one digit spans the canvas";
    EXPECT_EQ(ZaveTempoDigits::bars(1000, QSizeF(43, 29)).size(), 28u);
    // A cell narrower than 11.54 points keeps bars 1.5 thick.
    const auto narrow = ZaveTempoDigits::bars(1000, QSizeF(40, 29));
    // Four digits on 40 points give cells of 10, where 0.13 * 10 = 1.3 would fall below the
    // minimum, so the bar height becomes 1.5. The limit lies at 1.5 / 0.13 = 11.54.
    EXPECT_DOUBLE_EQ(narrow[0].rect.height(), 1.5);
    // The minus sign takes up no cell: -7 is laid out as one digit.
    EXPECT_TRUE(ZaveTempoDigits::bars(-7, QSizeF(32, 29)).size() == 7u);
}

// 280 * 100 / 28 would be 1000 specks, so the cap applies; 56 * 50 / 28 = 100 stays below it. NaN
// has its own check because every ordered comparison with it is false, so a plain test for a size
// of zero or less would let it through.
TEST(PrintGrain, SpeckCountIsOnePer28SquarePointsCappedAt720) {
    EXPECT_EQ(ZaveGrainCanvas::specks(QSizeF(280, 100)).size(), 720u);
    EXPECT_EQ(ZaveGrainCanvas::specks(QSizeF(56, 50)).size(), 100u);
    EXPECT_TRUE(ZaveGrainCanvas::specks(QSizeF(0, 50)).empty());
    EXPECT_TRUE(ZaveGrainCanvas::specks(QSizeF(50, 0)).empty());
    EXPECT_TRUE(ZaveGrainCanvas::specks(QSizeF(qQNaN(), 50)).empty());
}

// The specks must depend on the size alone. With a random pattern, the kept picture and a direct
// drawing of the same look could not match pixel for pixel in the tests below.
TEST(PrintGrain, PatternIsFixedForASize) {
    const auto first = ZaveGrainCanvas::specks(QSizeF(120, 80));
    EXPECT_EQ(first, ZaveGrainCanvas::specks(QSizeF(120, 80)));
    // The first specks: x = 19/997 w, y = 53/991 h; diameters cycle 0.32, 0.64, 0.96.
    EXPECT_NEAR(first[0].x(), 19.0 / 997 * 120, 1e-9);
    EXPECT_NEAR(first[0].y(), 53.0 / 991 * 80, 1e-9);
    // The second speck moves on by 193 + 37 before the remainder is taken: 283 / 991 * 80 = 22.85.
    EXPECT_NEAR(first[1].y(), double((53 + 193 + 37) % 991) / 991 * 80, 1e-9);
    EXPECT_NEAR(first[0].width(), 0.32, 1e-9);
    EXPECT_NEAR(first[1].width(), 0.64, 1e-9);
    EXPECT_NEAR(first[2].width(), 0.96, 1e-9);
    EXPECT_NEAR(first[3].width(), 0.32, 1e-9);
}

// Radii are listed from the outside in, as fractions of the side: 0.47 * 35 = 16.45 for the outer
// ring, just inside the half side of 17.5, and 11.55 for the third. A negative count is treated as
// no rings.
TEST(RecordMark, RingsShrinkInwardAndNoneForZeroOrFewer) {
    const auto three = ZaveRecordMarkCanvas::ringRadii(3, 35);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_NEAR(three[0], 0.47 * 35, 1e-9);
    EXPECT_NEAR(three[2], 0.33 * 35, 1e-9);
    EXPECT_TRUE(ZaveRecordMarkCanvas::ringRadii(0, 35).empty());
    EXPECT_TRUE(ZaveRecordMarkCanvas::ringRadii(-2, 35).empty());
}

// A line is kept while its position does not pass the height: 9 includes a line on the edge
// itself, 8 stops at 6, and a height of 0 still gives the line at 0.
TEST(ConsoleSlate, HairlinesEveryThreePointsIncludingTheLastEdge) {
    EXPECT_EQ(ZaveSlateCanvas::hairlines(9), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(ZaveSlateCanvas::hairlines(8), (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(ZaveSlateCanvas::hairlines(0), (std::vector<double>{0}));
}

TEST(ConsoleMaterials, KeycapIsCutFromItsArtworkByTheFixedCrop) {
    // The rectangle is x, y, width, height, so this crop spans x 4 to 252 and y 49 to 208. For 100
    // by 100 it spans x 1 to 99 and y 19 to 82.
    EXPECT_EQ(ZaveConsoleMaterials::keycapCrop(QSize(256, 256)), QRect(4, 49, 248, 159));
    // Origins round down and far edges round up.
    EXPECT_EQ(ZaveConsoleMaterials::keycapCrop(QSize(100, 100)), QRect(1, 19, 98, 63));
    const QImage& cap = ZaveConsoleMaterials::keycap();
    ASSERT_FALSE(cap.isNull());
    // The same size as the crop of a 256 by 256 artwork above. At 3 pixels per point the cap
    // measures about 82.7 by 53 points.
    EXPECT_EQ(cap.size(), QSize(248, 159));
    EXPECT_DOUBLE_EQ(cap.devicePixelRatio(), 3.0);
    // Comparing addresses shows that keycap() returns a reference to one lasting image. The dark
    // cap has to be a separate object, because cap is read again after the dark one has been
    // fetched.
    EXPECT_EQ(&ZaveConsoleMaterials::keycap(), &cap) << "made once, shared by every key";
    // The cap is opaque in the middle; the dark cap is the same shape, darker.
    const QPoint middle(cap.width() / 2, cap.height() / 2);
    EXPECT_EQ(qAlpha(cap.pixel(middle)), 255);
    const QImage& dark = ZaveConsoleMaterials::keycap(ZaveConsoleMaterials::Cap::dark);
    EXPECT_LT(qGray(dark.pixel(middle)), 70);
    EXPECT_GT(qGray(cap.pixel(middle)), 200);
    EXPECT_TRUE(ZaveConsoleMaterials::artwork("NoSuchArtwork").isNull());
}

// Tiles of one size share one grain drawing; it must be exactly what drawing that look directly
// gives, and each thing that changes the pixels must give a drawing of its own.
TEST(PrintGrain, EachLookIsDrawnOnceAndKeptPixelForPixel) {
    ZaveGrainCanvas::Look look;
    look.size = QSizeF(150, 90);
    look.pixelRatio = 2;
    look.light = QColor::fromRgbF(0.9, 0.9, 0.8, 0.1);
    look.dark = QColor::fromRgbF(0.1, 0.1, 0.1, 0.12);
    look.cornerRadius = 10;
    const QImage first = ZaveGrainCanvas::image(look);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(300, 180));
    // Copies of a QImage share its cache key, while an image painted anew gets another, so equal
    // keys mean the kept picture came back and not merely an equal one.
    EXPECT_EQ(ZaveGrainCanvas::image(look).cacheKey(), first.cacheKey()) << "the same look is not drawn again";

    // The reference needs the same format, ratio and background as the kept picture. The ratio
    // lets the painter work in points, 150 by 90 on 300 by 180 pixels, and the fill is required
    // because a new QImage starts with undefined pixels.
    QImage direct(first.size(), QImage::Format_ARGB32_Premultiplied);
    direct.setDevicePixelRatio(2);
    direct.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read; an active painter must not
        // outlive its use of the image.
        QPainter painter(&direct);
        ZaveGrainCanvas::paint(&painter, look);
    }
    EXPECT_EQ(first, direct);

    struct Row {
        const char* change;
        std::function<void(ZaveGrainCanvas::Look&)> apply;
    } rows[] = {
        {"light", [](auto& l) { l.light = QColor::fromRgbF(1, 1, 1, 0.2); }},
        {"dark", [](auto& l) { l.dark = QColor::fromRgbF(0, 0, 0, 0.3); }},
        {"corner radius", [](auto& l) { l.cornerRadius = 0; }},
        {"pixel ratio", [](auto& l) { l.pixelRatio = 1; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh copy, so one change is tested at a time and never adds to
        // the one before.
        ZaveGrainCanvas::Look changed = look;
        row.apply(changed);
        const QImage picture = ZaveGrainCanvas::image(changed);
        EXPECT_NE(picture.cacheKey(), first.cacheKey()) << row.change;
        // Changing the ratio or the width changes the image size, which already tells the pictures
        // apart. Where the size stays the same, a new key alone could be a needless redraw, so the
        // pixels must differ too.
        if (picture.size() == first.size()) {
            EXPECT_NE(picture, first) << row.change;
        }
    }
    look.size = QSizeF(0, 90);
    EXPECT_TRUE(ZaveGrainCanvas::image(look).isNull());
}

// Specks under a pixel are drawn as squares of their area: the grain must still look as round
// specks do, within one level in every channel.
TEST(PrintGrain, SpecksUnderAPixelLookAsRoundSpecksDo) {
    ZaveGrainCanvas::Look look;
    look.size = QSizeF(400, 120);
    look.light = QColor::fromRgbF(0.95, 0.92, 0.84, 0.1);
    look.dark = QColor::fromRgbF(0.11, 0.1, 0.09, 0.12);
    QImage round(look.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    {
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const auto all = ZaveGrainCanvas::specks(look.size);
        for (size_t i = 0; i < all.size(); ++i) {
            // Specks alternate by index, light for even and dark for odd, and image() has to pair
            // the colours in the same way to match.
            painter.setBrush(i % 2 == 0 ? look.light : look.dark);
            painter.drawEllipse(all[i]);
        }
    }
    const QImage grain = ZaveGrainCanvas::image(look);
    // A fatal check, because the loop below reads both images with the bounds of one.
    ASSERT_EQ(grain.size(), round.size());
    // Keeps the worst difference of any channel at any pixel, so one bad speck cannot be averaged
    // away. One level is left for rounding.
    int largest = 0;
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x) {
            const QRgb a = grain.pixel(x, y), b = round.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(largest, 1);
}

// A keycap is drawn once per look and the kept picture reused; it must be exactly what
// drawing that look directly gives, and only the colour that shows may tell two looks apart.
TEST(ConsoleKeycap, EachLookIsDrawnOnceAndKeptPixelForPixel) {
    ZaveKeycapCanvas::Look look;
    look.size = QSizeF(88, 52);
    look.pixelRatio = 2;
    look.accent = QColor(0x30, 0xA0, 0x90);
    look.gold = QColor(0xE0, 0xA8, 0x30);
    const QImage first = ZaveKeycapCanvas::image(look);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(176, 104));
    EXPECT_EQ(ZaveKeycapCanvas::image(look).cacheKey(), first.cacheKey()) << "the same look is not drawn again";

    QImage direct(first.size(), QImage::Format_ARGB32_Premultiplied);
    direct.setDevicePixelRatio(2);
    direct.fill(Qt::transparent);
    {
        QPainter painter(&direct);
        ZaveKeycapCanvas::paint(&painter, look);
    }
    EXPECT_EQ(first, direct);

    struct Row {
        const char* change;
        std::function<void(ZaveKeycapCanvas::Look&)> apply;
        // True when the change cannot be seen on this unlit, ivory key, so the kept picture must
        // be reused instead of a second copy being stored.
        bool samePicture;
    } rows[] = {
        {"accent of an unlit key", [](auto& l) { l.accent = Qt::red; }, true},
        {"gold of an unlit key", [](auto& l) { l.gold = Qt::red; }, true},
        {"lit", [](auto& l) { l.active = true; }, false},
        {"green", [](auto& l) { l.green = true; }, false},
        {"dark", [](auto& l) { l.dark = true; }, false},
        {"green under dark", [](auto& l) { l.dark = true; l.green = true; }, false},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }, false},
        {"shadow margin", [](auto& l) { l.shadowMargin = 6; }, false},
    };
    for (const Row& row : rows) {
        ZaveKeycapCanvas::Look changed = look;
        row.apply(changed);
        const QImage picture = ZaveKeycapCanvas::image(changed);
        // Comparing two truth values checks both directions at once: an unseen change must keep
        // the key, a visible one must give a new one.
        EXPECT_EQ(picture.cacheKey() == first.cacheKey(), row.samePicture) << row.change;
        if (!row.samePicture && picture.size() == first.size()) {
            EXPECT_NE(picture, first) << row.change;
        }
    }

    // Lit keys: gold tints an ivory cap, the accent glows on a dark one; the other colour is unseen.
    ZaveKeycapCanvas::Look lit = look;
    lit.active = true;
    ZaveKeycapCanvas::Look otherGold = lit;
    otherGold.gold = Qt::red;
    // Visible changes are checked by pixels and unseen ones by key, the stricter test in each
    // case: different keys could hide identical pictures, and equal pixels could hide a second
    // drawing.
    EXPECT_NE(ZaveKeycapCanvas::image(otherGold), ZaveKeycapCanvas::image(lit));
    ZaveKeycapCanvas::Look otherAccent = lit;
    otherAccent.accent = Qt::red;
    EXPECT_EQ(ZaveKeycapCanvas::image(otherAccent).cacheKey(), ZaveKeycapCanvas::image(lit).cacheKey());
    // The three looks are independent copies, so dark has to be set on each before the roles of
    // gold and accent are compared again.
    lit.dark = true;
    otherAccent.dark = true;
    otherGold.dark = true;
    EXPECT_NE(ZaveKeycapCanvas::image(otherAccent), ZaveKeycapCanvas::image(lit));
    EXPECT_EQ(ZaveKeycapCanvas::image(otherGold).cacheKey(), ZaveKeycapCanvas::image(lit).cacheKey());
}

TEST(ConsoleKeycap, FractionalSizesRoundToWholePointsAndNothingIsDrawnForNoArea) {
    ZaveKeycapCanvas::Look look;
    look.size = QSizeF(80.4, 44.6);
    look.pixelRatio = 2;
    // Points are rounded before scaling: 80.4 by 44.6 becomes 80 by 45, then 160 by 90. Scaling
    // first would give 161 by 89.
    EXPECT_EQ(ZaveKeycapCanvas::image(look).size(), QSize(160, 90));
    look.size = QSizeF(0.3, 40);
    // 0.3 is above zero but rounds to no width, so the result is a null image. The 6 by 6 key
    // below has area, so it gets a real picture that is fully transparent.
    EXPECT_TRUE(ZaveKeycapCanvas::image(look).isNull());
    // Too small for the key inside its shadow margins: a clear picture.
    look.size = QSizeF(6, 6);
    const QImage blank = ZaveKeycapCanvas::image(look);
    ASSERT_FALSE(blank.isNull());
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0) << x << "," << y;
}

TEST(ConsoleMaterials, PanelTexturesTileSeamlessly) {
    for (const char* name : {"ConsoleCharcoalPanel", "ConsoleCreamPanel"}) {
        const QImage tile = ZaveConsoleMaterials::artwork(name);
        ASSERT_FALSE(tile.isNull()) << name;
        // Opposite edges continue into each other: neighbouring columns across the seam differ
        // no more than neighbouring columns inside the tile do.
        auto columnDifference = [&](int a, int b) {
            // The mean grey difference per row between two columns. The null check above also
            // keeps the division by the height from being by zero.
            long total = 0;
            for (int y = 0; y < tile.height(); ++y)
                total += std::abs(qGray(tile.pixel(a, y)) - qGray(tile.pixel(b, y)));
            return double(total) / tile.height();
        };
        const int w = tile.width();
        // The last column is set against column 0, its neighbour once tiled. If the inner columns
        // differ by 1 grey level, the seam must stay below 3 * 1 + 2 = 5; the added 2 leaves some
        // room when the inner columns are identical.
        EXPECT_LT(columnDifference(w - 1, 0), 3 * columnDifference(w / 2, w / 2 + 1) + 2) << name;
    }
}

TEST(ConsoleSymbols, ArtworkExistsForTheFiveSubstitutedSymbols) {
    for (const char* asset : {"ConsolePlay", "ConsoleStop", "ConsoleMixer", "ConsoleTuner", "ConsoleSettings"})
        EXPECT_TRUE(ZaveSymbolArtCanvas::hasArtwork(asset)) << asset;
    EXPECT_FALSE(ZaveSymbolArtCanvas::hasArtwork("ConsoleUnknown"));
}

namespace {

// A kept drawing must be exactly what drawing its look directly gives, drawn once for the same
// look, and each change that shows must give a drawing of its own. `same` changes must not.
template <typename Canvas>
struct KeptLook {
    using Look = typename Canvas::Look;
    struct Change {
        const char* what;
        std::function<void(Look&)> apply;
        // Defaults to a visible change, so a row can give just its label and the change.
        bool samePicture = false;
    };

    // Expects a look with a positive size that leaves at least one pixel not fully transparent. A
    // failed ASSERT returns from this helper only, so the calling test goes on to its next canvas;
    // the trace puts the canvas name into each failure message.
    static void expectKept(const char* name, const Look& look, const std::vector<Change>& changes) {
        SCOPED_TRACE(name);
        const QImage first = Canvas::image(look);
        ASSERT_FALSE(first.isNull());
        // Each side is rounded to whole points before the ratio applies: 320.5 by 72 at ratio 2
        // becomes 321 by 72, then 642 by 144.
        EXPECT_EQ(first.size(), QSize(qRound(look.size.width()), qRound(look.size.height())) * look.pixelRatio);
        EXPECT_EQ(first.devicePixelRatio(), look.pixelRatio);
        EXPECT_EQ(Canvas::image(look).cacheKey(), first.cacheKey()) << "the same look is not drawn again";

        QImage direct(first.size(), QImage::Format_ARGB32_Premultiplied);
        direct.setDevicePixelRatio(look.pixelRatio);
        direct.fill(Qt::transparent);
        {
            QPainter painter(&direct);
            Canvas::paint(&painter, look);
        }
        EXPECT_EQ(first, direct);
        // Two blank images would also be equal, so the comparison above proves little unless
        // something was painted. The search stops at the first pixel with any alpha.
        bool drawsSomething = false;
        for (int y = 0; y < first.height() && !drawsSomething; ++y)
            for (int x = 0; x < first.width() && !drawsSomething; ++x)
                drawsSomething = qAlpha(first.pixel(x, y)) != 0;
        EXPECT_TRUE(drawsSomething);

        for (const Change& change : changes) {
            Look changed = look;
            change.apply(changed);
            const QImage picture = Canvas::image(changed);
            EXPECT_EQ(picture.cacheKey() == first.cacheKey(), change.samePicture) << change.what;
            if (!change.samePicture && picture.size() == first.size()) {
                EXPECT_NE(picture, first) << change.what;
            }
        }
        Look empty = look;
        empty.size = QSizeF(0, 40);
        EXPECT_TRUE(Canvas::image(empty).isNull());
    }
};

} // namespace

TEST(KeptDrawings, PrintFaceSleeveAndRecordMarkAreDrawnOncePerLookPixelForPixel) {
    // The fractional width makes the helper check rounding as well as reuse.
    ZavePrintFaceCanvas::Look face;
    face.size = QSizeF(320.5, 72);
    face.pixelRatio = 2;
    face.color = QColor(0xE0, 0xA8, 0x30);
    face.washFrom = QColor::fromRgbF(0.1, 0.1, 0.1, 0.035);
    face.washTo = QColor::fromRgbF(0, 0, 0, 0.055);
    KeptLook<ZavePrintFaceCanvas>::expectKept("print face", face, {
        {"colour", [](auto& l) { l.color = QColor(0x30, 0xA0, 0x90); }},
        {"wash", [](auto& l) { l.washTo = QColor::fromRgbF(0, 0, 0, 0.3); }},
        {"flat", [](auto& l) { l.flat = true; }},
        {"corner radius", [](auto& l) { l.cornerRadius = 4; }},
        {"pixel ratio", [](auto& l) { l.pixelRatio = 1; }},
        {"a point taller", [](auto& l) { l.size.rheight() += 1; }},
    });
    // A flat face shows no wash: its wash colours do not make a new drawing.
    ZavePrintFaceCanvas::Look flat = face;
    // The wash comparison needs both looks flat: on a face that is not flat, the rows above expect
    // a wash colour to show.
    flat.flat = true;
    ZavePrintFaceCanvas::Look otherWash = flat;
    otherWash.washFrom = Qt::red;
    EXPECT_EQ(ZavePrintFaceCanvas::image(otherWash).cacheKey(), ZavePrintFaceCanvas::image(flat).cacheKey());

    ZaveSleeveCanvas::Look sleeve;
    sleeve.size = QSizeF(180, 150);
    sleeve.pixelRatio = 1;
    sleeve.ink = QColor(0xF4, 0xEB, 0xD6);
    sleeve.darkInk = QColor(0x1C, 0x1A, 0x17);
    sleeve.red = QColor(0xC8, 0x3A, 0x2E);
    sleeve.gold = QColor(0xE0, 0xA8, 0x30);
    sleeve.teal = QColor(0x30, 0xA0, 0x90);
    // The five colours are changed one by one, so each must both belong to what identifies the
    // drawing and show somewhere in its pixels.
    KeptLook<ZaveSleeveCanvas>::expectKept("sleeve", sleeve, {
        {"ink", [](auto& l) { l.ink = Qt::blue; }},
        {"dark ink", [](auto& l) { l.darkInk = Qt::blue; }},
        {"red", [](auto& l) { l.red = Qt::blue; }},
        {"gold", [](auto& l) { l.gold = Qt::blue; }},
        {"teal", [](auto& l) { l.teal = Qt::blue; }},
        {"pixel ratio", [](auto& l) { l.pixelRatio = 2; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    });

    ZaveRecordMarkCanvas::Look mark;
    mark.size = QSizeF(35, 35);
    mark.pixelRatio = 2;
    mark.color = QColor(0xE0, 0xA8, 0x30);
    mark.rings = 3;
    KeptLook<ZaveRecordMarkCanvas>::expectKept("record mark", mark, {
        {"colour", [](auto& l) { l.color = Qt::red; }},
        {"rings", [](auto& l) { l.rings = 5; }},
        {"no rings", [](auto& l) { l.rings = 0; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    });
}

TEST(KeptDrawings, ConsoleSurfacesSlatesTexturesSymbolsAndDigitsAreDrawnOncePerLookPixelForPixel) {
    ZaveSurfaceCanvas::Look surface;
    surface.size = QSizeF(208, 64);
    surface.pixelRatio = 2;
    surface.base = QColor(0x2B, 0x2A, 0x27);
    surface.bevelBottom = QColor(0x1C, 0x1A, 0x17);
    surface.material = "slate";
    surface.bevel = true;
    surface.shadowOpacity = 0.25;
    // Apart from the wider one, these changes leave the image at 416 by 128 pixels, so each must
    // alter the pixels and not just the key. Even the larger shadow margin is taken from inside
    // the given size.
    KeptLook<ZaveSurfaceCanvas>::expectKept("surface", surface, {
        {"base", [](auto& l) { l.base = QColor(0xE6, 0xDE, 0xCA); }},
        {"charcoal", [](auto& l) { l.material = "charcoal"; }},
        {"no material", [](auto& l) { l.material = ""; }},
        {"no bevel", [](auto& l) { l.bevel = false; }},
        {"bevel colour", [](auto& l) { l.bevelBottom = Qt::red; }},
        {"no shadow", [](auto& l) { l.shadowOpacity = 0; }},
        {"shadow margin", [](auto& l) { l.shadowMargin = 6; }},
        {"corner radius", [](auto& l) { l.cornerRadius = 10; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    });
    // Without the bevel its colour is unseen.
    ZaveSurfaceCanvas::Look plain = surface;
    plain.bevel = false;
    ZaveSurfaceCanvas::Look otherBevel = plain;
    otherBevel.bevelBottom = Qt::red;
    EXPECT_EQ(ZaveSurfaceCanvas::image(otherBevel).cacheKey(), ZaveSurfaceCanvas::image(plain).cacheKey());

    ZaveSlateCanvas::Look slate;
    slate.size = QSizeF(300, 200);
    slate.pixelRatio = 1;
    KeptLook<ZaveSlateCanvas>::expectKept("slate", slate, {
        {"corner radius", [](auto& l) { l.cornerRadius = 8; }},
        {"pixel ratio", [](auto& l) { l.pixelRatio = 2; }},
        {"a point taller", [](auto& l) { l.size.rheight() += 1; }},
    });

    ZaveTextureCanvas::Look texture;
    texture.size = QSizeF(300, 200);
    texture.pixelRatio = 1;
    texture.texture = "ConsoleCharcoalPanel";
    KeptLook<ZaveTextureCanvas>::expectKept("texture", texture, {
        {"cream", [](auto& l) { l.texture = "ConsoleCreamPanel"; }},
        {"corner radius", [](auto& l) { l.cornerRadius = 8; }},
        {"a point taller", [](auto& l) { l.size.rheight() += 1; }},
    });
    // A slate and a texture of one size are different pictures.
    ZaveSlateCanvas::Look sameSize;
    sameSize.size = texture.size;
    // Guards against one canvas handing out the other's picture when their looks agree in size.
    EXPECT_NE(ZaveSlateCanvas::image(sameSize), ZaveTextureCanvas::image(texture));
    texture.texture = "NoSuchPanel";
    // An unknown name gives a null image even though the size is valid, so there is nothing to
    // draw and no blank picture stands in for it.
    EXPECT_TRUE(ZaveTextureCanvas::image(texture).isNull());

    ZaveSymbolArtCanvas::Look symbol;
    symbol.size = QSizeF(22.1, 22.1);
    symbol.pixelRatio = 2;
    symbol.asset = "ConsolePlay";
    symbol.color = QColor(0x1C, 0x1A, 0x17);
    KeptLook<ZaveSymbolArtCanvas>::expectKept("symbol art", symbol, {
        {"stop", [](auto& l) { l.asset = "ConsoleStop"; }},
        {"mixer", [](auto& l) { l.asset = "ConsoleMixer"; }},
        {"tuner", [](auto& l) { l.asset = "ConsoleTuner"; }},
        {"settings", [](auto& l) { l.asset = "ConsoleSettings"; }},
        {"colour", [](auto& l) { l.color = Qt::red; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    });
    symbol.asset = "ConsoleUnknown";
    EXPECT_TRUE(ZaveSymbolArtCanvas::image(symbol).isNull());

    ZaveTempoDigits::Look digits;
    digits.size = QSizeF(43, 29);
    digits.pixelRatio = 2;
    digits.bpm = 120;
    digits.color = QColor(255, 159, 10);
    KeptLook<ZaveTempoDigits>::expectKept("tempo digits", digits, {
        {"tempo", [](auto& l) { l.bpm = 121; }},
        {"colour", [](auto& l) { l.color = Qt::green; }},
        {"a point wider", [](auto& l) { l.size.rwidth() += 1; }},
    });
}

// A look asked for on two threads at once is drawn once: the second waits for the first.
TEST(KeptDrawings, ALookBeingDrawnIsWaitedForNotDrawnTwice) {
    KeptDrawings<int> kept(1024);
    std::atomic<int> paints = 0;
    // started reports that a paint has begun, and release holds that paint open until the test
    // lets it finish.
    QSemaphore started, release;
    auto paint = [&](QPainter* painter) {
        // The counter is atomic because either thread may run this function.
        ++paints;
        started.release();
        release.acquire();
        painter->fillRect(QRectF(0, 0, 8, 8), Qt::red);
    };
    QImage first, second;
    std::thread drawing([&] { first = kept.get(7, QSize(8, 8), 1, paint); });
    // Waits until the first thread is inside paint, so the second request is made after the
    // drawing has begun and before it has been allowed to end.
    started.acquire();
    std::thread asking([&] { second = kept.get(7, QSize(8, 8), 1, paint); });
    // Two permits, though one paint is expected: if the second thread painted as well, it could
    // finish and be counted, and the test would fail on the count instead of hanging. Whether that
    // thread asks before or after this point, it must receive the one drawing.
    release.release(2);
    // Both threads write to locals of this test, so they must be joined before the images are read
    // or those locals go out of scope.
    drawing.join();
    asking.join();
    EXPECT_EQ(paints, 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(kept.count(), 1);
}
