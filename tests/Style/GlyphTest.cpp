/*
 * Holds the kit's symbols, signs, fitted texts and text measures to what Qt Quick's objects give
 * for the same input. The drawing tests load one layout twice, with kit items and with Text, and
 * compare grabbed pixels and implicit sizes; the fitting and measuring tests put both kinds in one
 * scene and compare properties. Theme and text size are shared state in ZaveAppearance::shared(),
 * so the tests that build scenes in a loop set them before loading, while the menu bar test
 * changes them under a live scene.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveGlyph.h"
#include "Veltrane/Style/ZaveStyle.h"

#include <QImage>

using styletest::AppearanceTest;
using styletest::scene;
using testsupport::QmlScene;
using Theme = ZaveConsoleTheme;

namespace {

// The largest difference of any channel of any pixel, and where it is.
struct Difference {
    int most = 0;
    QPoint at;
};

// Takes the worst single channel and does not sum: (10, 20, 30, 255) against (12, 20, 29, 255)
// gives 2. Of equal differences the first in reading order is reported.
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    // Both sides go to one format whose colours are not premultiplied by alpha, so the channels
    // mean the same whatever format a grab came in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Images of different sizes have no pixel pairs, and y could be read outside its bounds. The
    // largest 8-bit difference is returned instead, which fails a limit of 1.
    if (x.size() != y.size())
        return {255, {}};
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (most > d.most)
                d = {most, QPoint(col, row)};
        }
    return d;
}

// Glyphs at sizes, on whole and fractional positions, in boxes of their own size and larger,
// aligned as the kit aligns them; `item` is "ZaveSymbol" or the Text the symbol once was.
QString symbolRows(const QString& item) {
    QString rows;
    const char* names[] = {"mic", "chevron.right", "gearshape", "music.note", "folder", "plus"};
    // The Text form scales a size by 1.2 and rounds to whole pixels, so these sizes cover rounding
    // both ways: 13 gives 15.6 and then 16, 18.5 gives 22.2 and then 22.
    const double sizes[] = {9, 13, 14, 15, 16, 17, 18.5, 21, 25};
    const double offsets[] = {0, 0.25, 0.5, 0.75, 0.4};
    // Picks the name, the grid cell and the kind of box. As 6 names and 5 offsets share no factor,
    // the first 30 of the 45 items pair each name with each offset.
    int i = 0;
    for (double size : sizes)
        for (double offset : offsets) {
            const QString name = QString::fromLatin1(names[i % std::size(names)]);
            // Both forms are left without their closing brace, so that a position or anchors can
            // still be added before the item is closed below.
            const QString look = item == QLatin1String("ZaveSymbol")
                                     ? QStringLiteral("ZaveSymbol { name: \"%1\"; size: %2")
                                           .arg(name).arg(size)
                                     : QStringLiteral("Text { text: ZaveStyleResolver.symbol(\"%1\"); font.family: "
                                                      "\"Material Icons\"; font.pixelSize: Math.max(1, Math.round(%2 "
                                                      "* 1.2)); horizontalAlignment: Text.AlignHCenter; "
                                                      "verticalAlignment: Text.AlignVCenter; color: ZaveStyle.ink")
                                           .arg(name).arg(size);
            // Ten cells of 40 to a line: item 23 has offset 0.75 and lands at x 124.75, y 84.375.
            // Halving the offset for y puts the axes on different fractions. The fifth line starts
            // at about 164 and its boxes are 31 high, so they stay within the page's 200.
            const double x = 4 + (i % 10) * 40 + offset, y = 4 + (i / 10) * 40 + offset / 2;
            // Every other one fills a box larger than itself, as a symbol anchored in a key does.
            rows += i % 2 ? QStringLiteral("Item { x: %1; y: %2; width: 33; height: 31; %3; anchors.fill: parent } }\n")
                                .arg(x).arg(y).arg(look)
                          : QStringLiteral("%3; x: %1; y: %2 }\n").arg(x).arg(y).arg(look);
            ++i;
        }
    return rows;
}

QString page(const QString& rows) {
    return scene(("Rectangle { width: 410; height: 200; color: ZaveStyle.pageFace\n" + rows + "}").toUtf8().constData());
}

} // namespace

// A symbol draws from one face of the icon font copied to every size: the pixels are a Text's
// with the font at that size, within one step of blending, on every theme.
TEST_F(AppearanceTest, SymbolsDrawAsTheIconFontsTextDoesAtEverySize) {
    for (Theme theme : {Theme::original, Theme::darkConsole, Theme::slateConsole, Theme::creamConsole}) {
        // Set before either page is built, so the two grabs differ in the item that draws and not
        // in the colours.
        ZaveAppearance::shared()->setSelectedTheme(theme);
        QmlScene symbols(page(symbolRows(QStringLiteral("ZaveSymbol"))), QSize(410, 200));
        QmlScene texts(page(symbolRows(QStringLiteral("Text"))), QSize(410, 200));
        const Difference d = compare(symbols.grab(), texts.grab());
        EXPECT_LE(d.most, 1) << styletest::themeName(theme) << " at " << d.at.x() << "," << d.at.y();
        // Laid out as the Text is too.
        const auto a = symbols.root()->childItems(), b = texts.root()->childItems();
        ASSERT_EQ(a.size(), b.size());
        // Even children are the bare symbols and texts. Odd ones are wrapper Items with a width
        // and height but no implicit size, so comparing them would say nothing about the glyph
        // inside.
        for (int i = 0; i < a.size(); i += 2) {
            EXPECT_DOUBLE_EQ(a[i]->implicitWidth(), b[i]->implicitWidth()) << i;
            EXPECT_DOUBLE_EQ(a[i]->implicitHeight(), b[i]->implicitHeight()) << i;
        }
        if (d.most > 1) {
            symbols.screenshot(QStringLiteral("Glyphs"), QStringLiteral("symbols"));
            texts.screenshot(QStringLiteral("Glyphs"), QStringLiteral("texts"));
        }
    }
}

// Signs the text face lacks come from the kit's bold sign face, drawn as the system's fallback
// drew them.
TEST_F(AppearanceTest, SignsTheTextFaceLacksDrawAsTheFallbackFaceDid) {
    QString glyphs, texts;
    int i = 0;
    for (const char* sign : {"≋", "◎", "▤"}) {
        for (double offset : {0.0, 0.5}) {
            const QString at = QStringLiteral("x: %1; y: %2").arg(4 + i * 40 + offset).arg(10 + offset);
            // The signs are UTF-8 in the source, hence fromUtf8; the Latin-1 conversion used for
            // the symbol names would turn one sign into three characters.
            glyphs += QStringLiteral("ZaveGlyph { %1; text: \"%2\"; font: ZaveStyle.system(17, Font.DemiBold); "
                                     "color: ZaveStyle.mutedText }\n")
                          .arg(at, QString::fromUtf8(sign));
            texts += QStringLiteral("Text { %1; text: \"%2\"; font: ZaveStyle.system(17, Font.DemiBold); "
                                    "color: ZaveStyle.mutedText }\n")
                         .arg(at, QString::fromUtf8(sign));
            ++i;
        }
    }
    QmlScene drawn(page(glyphs), QSize(410, 200));
    QmlScene laidOut(page(texts), QSize(410, 200));
    const Difference d = compare(drawn.grab(), laidOut.grab());
    EXPECT_LE(d.most, 1) << d.at.x() << "," << d.at.y();
    if (d.most > 1) {
        drawn.screenshot(QStringLiteral("Glyphs"), QStringLiteral("signs"));
        laidOut.screenshot(QStringLiteral("Glyphs"), QStringLiteral("fallback"));
    }
    const auto a = drawn.root()->childItems(), b = laidOut.root()->childItems();
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < a.size(); ++k) {
        EXPECT_DOUBLE_EQ(a[k]->implicitWidth(), b[k]->implicitWidth()) << k;
        EXPECT_DOUBLE_EQ(a[k]->implicitHeight(), b[k]->implicitHeight()) << k;
    }
}

// Covers two ways to have nothing to draw: a name without a symbol, and a glyph whose text was not
// set. Neither may take up width.
TEST_F(AppearanceTest, AGlyphWithNoTextOrAnUnknownNameDrawsNothing) {
    QmlScene s(page("ZaveSymbol { objectName: \"none\"; name: \"no.such.symbol\" }\n"
                    "ZaveGlyph { objectName: \"empty\"; font.family: \"Material Icons\" }\n"),
               QSize(100, 60));
    EXPECT_EQ(s.find(QStringLiteral("none"))->implicitWidth(), 0);
    EXPECT_EQ(s.find(QStringLiteral("empty"))->implicitWidth(), 0);
    EXPECT_GT(s.find(QStringLiteral("empty"))->implicitHeight(), 0) << "a line's height, as an empty Text has";
    const QImage shown = s.grab();
    // Both items start at the page's top left corner, so a stray glyph would show around (5, 5),
    // while (50, 30) is taken as bare page.
    EXPECT_EQ(shown.pixelColor(5, 5), shown.pixelColor(50, 30));
}

// The symbols' face a start makes while it waits is the one a symbol made afterwards, with the
// app's default text font, draws from: not another face of the same family.
TEST_F(AppearanceTest, TheSymbolFaceMadeAheadIsTheOneSymbolsDrawFrom) {
    // The application font is global to the process and the next line changes it, so it is kept
    // here and put back after the scene is gone.
    const QFont before = QGuiApplication::font();
    ZaveStyle::useTextFaceByDefault();
    const QRawFont ahead = ZaveGlyph::makeFacesAhead();
    ASSERT_TRUE(ahead.isValid());
    {
        QmlScene s(page(R"(ZaveSymbol { objectName: "symbol"; name: "mic"; size: 17 })"), QSize(60, 60));
        QFont drawn = s.find(QStringLiteral("symbol"))->property("font").value<QFont>();
        EXPECT_EQ(drawn.family(), ZaveStyle::symbolFamily());
        // At the face's own size a symbol's face is the face itself.
        drawn.setPixelSize(int(ahead.pixelSize()));
        EXPECT_TRUE(ZaveGlyph::rawFont(drawn) == ahead) << drawn.toString().toStdString();
    }
    QGuiApplication::setFont(before);
}

// A binding on a glyph's advance follows a change of its text as well as of its font.
TEST_F(AppearanceTest, AGlyphsAdvanceFollowsItsTextAndFont) {
    QmlScene s(page(R"(ZaveGlyph { id: g; objectName: "glyph"; text: "\ue5cc"; font.family: "Material Icons"; font.pixelSize: 20
                           property real seen: advanceWidth }
                       ZaveGlyph { objectName: "twice"; text: "\ue5cc\ue5cc"; font.family: "Material Icons"; font.pixelSize: 20 })"),
               QSize(100, 60));
    QQuickItem* glyph = s.find(QStringLiteral("glyph"));
    const double one = glyph->property("advanceWidth").toDouble();
    // Without this a width of 0 would pass the checks below, as twice 0 is 0.
    ASSERT_GT(one, 0);
    // seen is a QML binding, so it moves when the change of advanceWidth is signalled. Reading
    // advanceWidth alone would miss a lost notification.
    EXPECT_DOUBLE_EQ(glyph->property("seen").toDouble(), one);
    EXPECT_DOUBLE_EQ(s.find(QStringLiteral("twice"))->property("advanceWidth").toDouble(), 2 * one);
    glyph->setProperty("text", QStringLiteral("\ue5cc\ue5cc"));
    EXPECT_DOUBLE_EQ(glyph->property("seen").toDouble(), 2 * one) << "the text changed, the font did not";
    QFont bigger = glyph->property("font").value<QFont>();
    bigger.setPixelSize(40);
    glyph->setProperty("font", bigger);
    // Two characters at 40 pixels instead of 20 give 2 times 2, four times the first advance.
    EXPECT_NEAR(glyph->property("seen").toDouble(), 4 * one, 1e-6);
    EXPECT_NEAR(glyph->implicitWidth(), 4 * one, 1e-6);
}

// A Text that waits for its layouts to settle before it fits ends at the size a Text that
// fits at every width chooses: a table of texts, fonts and widths, then narrower and wider
// widths after it is shown.
TEST_F(AppearanceTest, TextsFittingOnceSettledChooseTheSizeEveryWidthWouldHave) {
    // The fields are pieces of QML source and not values, so a font is worked out inside the
    // scene, under the text size set at that moment.
    struct Case {
        const char* text;
        const char* font;
        const char* minimum;
        const char* wrap;
    };
    const Case cases[] = {
        {"Practice", "ZaveStyle.textStyleFont(\"caption2\", Font.DemiBold, true)", "0.85", "Text.NoWrap"},
        {"My Music", "ZaveStyle.textStyleFont(\"caption2\", Font.DemiBold, true)", "0.85", "Text.NoWrap"},
        {"Metronome", "ZaveStyle.textStyleFont(\"caption2\", Font.DemiBold)", "0.75", "Text.NoWrap"},
        {"Free Exploration", "ZaveStyleResolver.font(\"text\", ZaveStyle.theme, ZaveStyle.textSize, 19, \"headline\", "
                             "Font.Bold, false)",
         "0.75", "Text.Wrap"},
        {"Record an Idea", "ZaveStyle.heading(28, \"title\")", "0.5", "Text.Wrap"},
    };
    const int widths[] = {1, 10, 25, 38, 44, 52, 60, 90, 120, 131, 140, 150, 400};
    QString rows;
    int i = 0;
    for (const Case& c : cases)
        for (int width : widths) {
            // The first arg call fills %1 to %4 together; the single ones then take the lowest
            // numbers left, %5 for the width and %6 for y. A minimum of 0.75 on a 20 pixel font
            // gives 15. Items overlap on the page, which does not matter as sizes are compared and
            // not pixels.
            const QString common =
                QStringLiteral("text: \"%1\"; font: %2; minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * %3)); "
                               "wrapMode: %4; maximumLineCount: 2; elide: Text.ElideRight; width: %5; y: %6")
                    .arg(QLatin1String(c.text), QLatin1String(c.font), QLatin1String(c.minimum), QLatin1String(c.wrap))
                    .arg(width)
                    .arg(i * 3);
            // The two texts of a pair differ in fontSizeMode alone: the first keeps its fixed size
            // until ZaveTextFit.ready is true, the second fits from the start.
            rows += QStringLiteral("Text { objectName: \"settled%1\"; %2; "
                                   "fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize }\n"
                                   "Text { objectName: \"always%1\"; %2; fontSizeMode: Text.HorizontalFit }\n")
                        .arg(i)
                        .arg(common);
            ++i;
        }
    for (ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        ZaveAppearance::shared()->setTextSize(size);
        QmlScene s(scene(("Item { width: 500; height: 300\n" + rows + "}").toUtf8().constData()), QSize(500, 300));
        // The grab shows a frame, which lets the waiting texts go over to fitting before the first
        // comparison.
        s.grab();
        const auto same = [&](const char* when) {
            for (int k = 0; k < i; ++k) {
                auto* settled = s.find(QStringLiteral("settled%1").arg(k));
                auto* always = s.find(QStringLiteral("always%1").arg(k));
                EXPECT_EQ(settled->property("fontSizeMode").toInt(), always->property("fontSizeMode").toInt()) << when;
                EXPECT_DOUBLE_EQ(settled->property("contentWidth").toDouble(), always->property("contentWidth").toDouble())
                    << when << " " << qPrintable(settled->property("text").toString()) << " at " << settled->width();
                EXPECT_DOUBLE_EQ(settled->property("contentHeight").toDouble(), always->property("contentHeight").toDouble())
                    << when << " " << qPrintable(settled->property("text").toString()) << " at " << settled->width();
                EXPECT_DOUBLE_EQ(settled->implicitWidth(), always->implicitWidth()) << when;
                EXPECT_DOUBLE_EQ(settled->implicitHeight(), always->implicitHeight()) << when;
            }
        };
        same("shown");
        for (int k = 0; k < i; ++k) {
            // Pair k was built with widths[k % 13], so going five places on widens some and
            // narrows others: pair 0 goes from 1 to 52, pair 8 from 120 to 1.
            s.find(QStringLiteral("settled%1").arg(k))->setWidth(widths[(k + 5) % std::size(widths)]);
            s.find(QStringLiteral("always%1").arg(k))->setWidth(widths[(k + 5) % std::size(widths)]);
        }
        same("resized");
    }
}

// The wait is for the text's own first frame and not the scene's: the first grab must leave the
// mode alone, and the second, with the text visible, must change it.
TEST_F(AppearanceTest, AHiddenTextWaitsToFitUntilAFrameShowsIt) {
    QmlScene s(scene(R"(Item { width: 200; height: 100
        Text { objectName: "hidden"; visible: false; width: 20; text: "Metronome"
               fontSizeMode: ZaveTextFit.ready ? Text.HorizontalFit : Text.FixedSize } })"));
    s.grab();
    auto* hidden = s.find(QStringLiteral("hidden"));
    EXPECT_EQ(hidden->property("fontSizeMode").toInt(), 0) << "fixed while hidden";
    hidden->setVisible(true);
    s.grab();
    EXPECT_NE(hidden->property("fontSizeMode").toInt(), 0);
}

// The kit's shared text measures give what a TextMetrics, a FontMetrics or a hidden Text of
// the same font and text gives, for the faces of every theme at the standard and largest sizes.
TEST_F(AppearanceTest, SharedTextMeasuresMatchTheMeasuringObjectsTheyReplace) {
    const char* fonts[] = {"ZaveStyle.control", "ZaveStyle.controlFont(Font.DemiBold, true)", "ZaveStyle.body",
                           "ZaveStyle.heading(18, \"headline\")", "ZaveStyle.textStyleFont(\"footnote\", Font.DemiBold, true)"};
    // Besides plain words there are characters outside ASCII, a line break and an empty string.
    // The break is pasted as an escape, because a quoted QML string cannot run over a line end.
    const char* texts[] = {"Tap", "Free Exploration", "Record an Idea", "Open in Full Screen", "Wählen • ♭ Ton",
                           "Two\nlines", ""};
    QString cases;
    int n = 0;
    for (const char* font : fonts)
        for (const char* text : texts) {
            // kept comes from the shared measures and made from the measuring objects, in the same
            // order. Reading fm's pixelSize ties the last entry to the font, since a call of
            // advanceWidth() registers no dependency. Splitting an empty string still yields one
            // empty word, so Math.max gives 0 and not minus infinity.
            cases += QStringLiteral(R"(Item { id: c%1; objectName: "case%1"
                property font f: %2
                property string t: "%3"
                TextMetrics { id: tm%1; font: c%1.f; text: c%1.t }
                FontMetrics { id: fm%1; font: c%1.f }
                Text { id: nat%1; visible: false; text: c%1.t; font: c%1.f; textFormat: Text.PlainText }
                property var kept: [ZaveStyleResolver.advanceWidth(f, t), ZaveStyleResolver.textWidth(f, t),
                                    ZaveStyleResolver.naturalWidth(f, t), ZaveStyleResolver.lineHeight(f),
                                    ZaveStyleResolver.lineSpacing(f), ZaveStyleResolver.longestWordWidth(f, t)]
                property var made: [tm%1.advanceWidth, tm%1.width, nat%1.implicitWidth, fm%1.height, fm%1.lineSpacing,
                                    fm%1.font.pixelSize > 0 ? Math.ceil(Math.max(...t.split(/\s+/).map(w => fm%1.advanceWidth(w)))) : 0]
            }
)")
                         .arg(n)
                         .arg(QLatin1String(font))
                         .arg(QString::fromUtf8(text).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
            ++n;
        }
    // Names for the failure message, in the order of the entries in kept and made. A measure added
    // there needs its name at the same place here.
    const char* measures[] = {"advanceWidth", "textWidth", "naturalWidth", "lineHeight", "lineSpacing", "longestWordWidth"};
    for (Theme theme : {Theme::original, Theme::darkConsole, Theme::creamConsole})
        for (ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            ZaveAppearance::shared()->setTextSize(size);
            QmlScene s(scene(("Item {\n" + cases + "}").toUtf8().constData()));
            for (int k = 0; k < n; ++k) {
                auto* c = s.find(QStringLiteral("case%1").arg(k));
                const QVariantList kept = c->property("kept").toList(), made = c->property("made").toList();
                ASSERT_EQ(kept.size(), made.size());
                for (int m = 0; m < kept.size(); ++m)
                    EXPECT_DOUBLE_EQ(kept[m].toDouble(), made[m].toDouble())
                        << measures[m] << " of \"" << qPrintable(c->property("t").toString()) << "\" in "
                        << qPrintable(c->property("f").value<QFont>().toString()) << ", " << styletest::themeName(theme);
            }
        }
}

// The menu bar's titles are in the bar's font from the moment they are made, and follow it
// through theme and text size changes.
TEST_F(AppearanceTest, MenuBarTitlesTakeTheBarsFontInEveryLookAndSize) {
    // Menu needs QtQuick.Templates, so that import is added by rewriting the header line. One
    // scene serves the whole loop, because titles already made have to follow the changes.
    QmlScene s(scene(R"(ZaveMenuBar { objectName: "bar"
        Menu { title: "File" }
        Menu { title: "Veltrane" } })")
                   .replace(QStringLiteral("import QtQuick\n"), QStringLiteral("import QtQuick\nimport QtQuick.Templates\n")));
    auto* bar = s.find(QStringLiteral("bar"));
    for (Theme theme : {Theme::original, Theme::darkConsole, Theme::creamConsole})
        for (ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            ZaveAppearance::shared()->setTextSize(size);
            s.settle();
            const QFont barFont = bar->property("font").value<QFont>();
            const auto titles = bar->findChildren<QQuickItem*>();
            int checked = 0;
            // The title's class is private to Qt, so it is recognised by its class name and not by
            // a cast.
            for (QQuickItem* item : titles)
                if (item->inherits("QQuickMenuBarItem")) {
                    EXPECT_EQ(item->property("font").value<QFont>(), barFont) << styletest::themeName(theme);
                    ++checked;
                }
            // One title for each Menu. Without the count, a loop that found no titles would pass.
            EXPECT_EQ(checked, 2);
        }
}
