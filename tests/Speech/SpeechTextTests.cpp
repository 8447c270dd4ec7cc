// The pure parts of the transcriber: the chunk plan, the language choice, the review of
// recognised text and the joining of overlapping sections.

#include "support/TestSupport.h"

#include "Veltrane/Speech/LessonSpeechAssembly.h"
#include "Veltrane/Speech/LessonSpeechPlan.h"
#include "Veltrane/Speech/LessonSpeechReview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kOffbeat = QStringLiteral("Check the rhythm offbeat: speech heard \u2018end of\u2019 a beat, which may mean "
                                        "\u2018and of\u2019. Confirm the exact subdivision before sending.");
const QString kSticking = QStringLiteral(
    "Check the paradiddle sticking against the recording. The spoken hand sequence is unclear or differs from a "
    "single paradiddle; no hand pattern was corrected automatically.");

} // namespace

TEST(LessonSpeechPlan, cutsSectionsOfTwentyFiveSecondsWithOverlap) {
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan(""), 7200.01})
        EXPECT_TRUE(LessonSpeechPlan::chunks(bad).empty()) << bad;
    EXPECT_EQ(LessonSpeechPlan::chunks(7200).size(), 288u);
    EXPECT_EQ(LessonSpeechPlan::chunks(10), (std::vector<LessonSpeechChunk>{{0, 0, 10, 0, 10}}));
    EXPECT_EQ(LessonSpeechPlan::chunks(52),
              (std::vector<LessonSpeechChunk>{{0, 0, 25, 0, 26.5}, {1, 25, 52, 23.5, 52}}));
    EXPECT_EQ(LessonSpeechPlan::chunks(60), (std::vector<LessonSpeechChunk>{
                                                {0, 0, 25, 0, 26.5}, {1, 25, 50, 23.5, 51.5}, {2, 50, 60, 48.5, 60}}));
    struct Case {
        double duration;
        std::size_t count;
        double lastStart;
    };
    for (const Case& c : {Case{50, 2, 25}, Case{54.9, 2, 25}, Case{55, 3, 50}}) {
        const auto plan = LessonSpeechPlan::chunks(c.duration);
        ASSERT_EQ(plan.size(), c.count) << c.duration;
        EXPECT_EQ(plan.back().coreStart, c.lastStart);
        EXPECT_EQ(plan.back().coreEnd, c.duration);
    }
}

TEST(LessonSpeechPlan, choosesTheSpeechLanguage) {
    using LessonSpeechPlan::preferredLocale;
    const QStringList english = {QStringLiteral("en-US"), QStringLiteral("en_GB"), QStringLiteral("en-AU"),
                                 QStringLiteral("de-DE")};
    // Exact match in any case and separator, spelled as the available list spells it.
    EXPECT_EQ(preferredLocale(english, {QStringLiteral("EN-gb")}, QStringLiteral("fr_FR")), QStringLiteral("en_GB"));
    // Same language: the fallback's region first, else the alphabetically first.
    EXPECT_EQ(preferredLocale(english, {QStringLiteral("en-NZ")}, QStringLiteral("en_US")), QStringLiteral("en-US"));
    EXPECT_EQ(preferredLocale(english, {QStringLiteral("en-NZ")}, QStringLiteral("fr_FR")), QStringLiteral("en-AU"));
    // An unavailable language is skipped; a later one can still match.
    EXPECT_EQ(preferredLocale(english, {QStringLiteral("ja-JP"), QStringLiteral("de-AT")}, QStringLiteral("x")),
              QStringLiteral("de-DE"));
    // Nothing preferred: the fallback among the available ones, else the first one, else itself.
    EXPECT_EQ(preferredLocale(english, {}, QStringLiteral("de_de")), QStringLiteral("de-DE"));
    EXPECT_EQ(preferredLocale(english, {QStringLiteral("ja")}, QStringLiteral("fr")), QStringLiteral("de-DE"));
    EXPECT_EQ(preferredLocale({}, {QStringLiteral("en")}, QStringLiteral("fr_FR")), QStringLiteral("fr_FR"));
}

TEST(LessonSpeechReview, cleansMarkersAndTellsWords) {
    using namespace LessonSpeechReview;
    EXPECT_EQ(cleaned(QStringLiteral("[MUSIC] Play it again [BLANK_AUDIO]")), QStringLiteral("Play it again"));
    EXPECT_EQ(cleaned(QStringLiteral("Play [MUSIC] again")), QStringLiteral("Play  again"));
    EXPECT_EQ(cleaned(QStringLiteral("Play [music] again")), QStringLiteral("Play [music] again"));
    EXPECT_EQ(cleaned(QStringLiteral("[SILENCE][BLANK_AUDIO]")), QString());
    EXPECT_FALSE(hasWords(QString()));
    EXPECT_FALSE(hasWords(QStringLiteral("...")));
    EXPECT_TRUE(hasWords(QStringLiteral("4")));
}

TEST(LessonSpeechReview, warnsAboutOffbeatsAndStickings) {
    struct Case {
        const char* text;
        bool offbeat;
        bool sticking;
    };
    const Case cases[] = {
        {"play the snare on the end of two", true, false},
        {"the end of two", false, false},
        {"end of two while strumming", false, false},
        {"weekend of one beat", false, false},
        {"End of 3 then kick", true, false},
        {"end of five on the snare", false, false},
        {"hihat on the end of four", true, false},
        {"paradiddle: right, left, right, right, left, right, left, left", false, false},
        {"paradiddle left right left left right left right right", false, false},
        {"paradiddle left right left left", false, true},
        {"paradiddle right left right right left right left left right left right right left right left left", false,
         true},
        {"paradiddle right left ride right left right left left", false, true},
        {"right left right left without the rudiment", false, false},
        {"paradiddle right left right", false, false},
        {"snare end of two then paradiddle right left left right", true, true},
    };
    for (const Case& c : cases) {
        std::vector<QString> expected;
        if (c.offbeat)
            expected.push_back(kOffbeat);
        if (c.sticking)
            expected.push_back(kSticking);
        EXPECT_EQ(LessonSpeechReview::warnings(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

namespace {

// A pass whose words are placed one after another from `start` (seconds inside the section),
// each `step` long.
LessonSpeechPass pass(const LessonSpeechChunk& chunk, const QStringList& words, double start, double step = 0.4) {
    LessonSpeechPass p;
    p.chunk = chunk;
    p.isFinal = true;
    p.text = words.join(QLatin1Char(' '));
    int at = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        p.words.push_back({words[i], start + step * double(i), step, at, int(words[i].size())});
        at += int(words[i].size()) + 1;
    }
    return p;
}

const LessonSpeechChunk kFirst{0, 0, 25, 0, 26.5};
const LessonSpeechChunk kSecond{1, 25, 50, 23.5, 50};
const LessonSpeechChunk kThird{2, 50, 60, 48.5, 60};

} // namespace

TEST(LessonSpeechAssembly, joinsPassesWithoutTheirSharedWords) {
    using LessonSpeechAssembly::text;
    EXPECT_EQ(text({}), QString());
    LessonSpeechPass only = pass(kFirst, {QStringLiteral("hello"), QStringLiteral("there")}, 1);
    only.text = QStringLiteral("  hello there \n");
    EXPECT_EQ(text({only}), QStringLiteral("hello there"));

    // The first pass ends with "play it" at 24.4–25.2 s; the second starts with them.
    const LessonSpeechPass a = pass(kFirst, {QStringLiteral("now"), QStringLiteral("play"), QStringLiteral("it")}, 24.0);
    const LessonSpeechPass b =
        pass(kSecond, {QStringLiteral("Play,"), QStringLiteral("it."), QStringLiteral("slowly")}, 0.9);
    EXPECT_EQ(text({a, b}), QStringLiteral("now play it slowly"));

    // Everything of the later pass repeated: it adds nothing.
    const LessonSpeechPass repeat = pass(kSecond, {QStringLiteral("play"), QStringLiteral("it")}, 0.9);
    EXPECT_EQ(text({a, repeat}), QStringLiteral("now play it"));

    // 0.4 s apart on the time line: not the same words.
    const LessonSpeechPass late = pass(kSecond, {QStringLiteral("play"), QStringLiteral("it"), QStringLiteral("x")}, 1.3);
    EXPECT_EQ(text({a, late}), QStringLiteral("now play it play it x"));

    // One more word before the shared ones in the later pass: nothing is removed.
    const LessonSpeechPass extra =
        pass(kSecond, {QStringLiteral("so"), QStringLiteral("play"), QStringLiteral("it")}, 0.5);
    EXPECT_EQ(text({a, extra}), QStringLiteral("now play it so play it"));

    // Sections that are not neighbours are joined as they are.
    const LessonSpeechPass third = pass(kThird, {QStringLiteral("it"), QStringLiteral("ends")}, 0.0);
    EXPECT_EQ(text({a, third}), QStringLiteral("now play it it ends"));

    // An empty pass adds nothing and no space.
    LessonSpeechPass empty = pass(kSecond, {}, 0);
    empty.text = QStringLiteral("   ");
    EXPECT_EQ(text({a, empty, third}), QStringLiteral("now play it it ends"));

    // Shared words may lie up to 0.35 s apart on the time line, and at most 30 are looked for.
    struct Case {
        const char* name;
        int shared;
        double apart;
        bool joined;
    };
    for (const Case& c : {Case{"0.349 s apart", 2, 0.349, true}, Case{"0.351 s apart", 2, 0.351, false},
                          Case{"0.349 s earlier", 2, -0.349, true}, Case{"0.351 s earlier", 2, -0.351, false},
                          Case{"30 shared words", 30, 0, true}, Case{"31 shared words", 31, 0, false}}) {
        QStringList words;
        for (int i = 0; i < c.shared; ++i)
            words.append(QStringLiteral("w%1").arg(i + 1));
        // Words where both passes hear them (23.5–26.5 s), the later pass `apart` seconds off.
        const double step = c.shared > 2 ? 0.09 : 0.5;
        const double from = c.shared > 2 ? 23.6 : 24.0;
        const LessonSpeechPass before = pass(kFirst, QStringList{QStringLiteral("intro")} + words, from - step, step);
        const LessonSpeechPass after =
            pass(kSecond, words + QStringList{QStringLiteral("end")}, from - kSecond.audioStart + c.apart, step);
        const QString joined = QStringLiteral("intro ") + words.join(QLatin1Char(' ')) + QStringLiteral(" end");
        const QString both = QStringLiteral("intro ") + words.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                             words.join(QLatin1Char(' ')) + QStringLiteral(" end");
        EXPECT_EQ(text({before, after}), c.joined ? joined : both) << c.name;
    }

    // A cut past the end of the text keeps the whole pass.
    LessonSpeechPass broken = b;
    broken.words[2].rangeStart = 99;
    EXPECT_EQ(text({a, broken}), QStringLiteral("now play it Play, it. slowly"));
}
