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
        // "hi" and "hat" joined through any one character; each doubt warned about once.
        {"hi hat on the end of one", true, false},
        {"hi-hat on the end of one", true, false},
        {"hi  hat on the end of one", false, false},
        {"paradiddle right left left right, then slower: left right right left", false, true},
        {"end of one on the snare, end of two on the snare", true, false},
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

    // Sections that are not neighbours are joined as they are.
    const LessonSpeechPass third = pass(kThird, {QStringLiteral("it"), QStringLiteral("ends")}, 0.0);
    EXPECT_EQ(text({a, third}), QStringLiteral("now play it it ends"));

    // An empty pass adds nothing and no space.
    LessonSpeechPass empty = pass(kSecond, {}, 0);
    empty.text = QStringLiteral("   ");
    EXPECT_EQ(text({a, empty, third}), QStringLiteral("now play it it ends"));

    // A cut past the end of the text keeps the whole pass.
    LessonSpeechPass broken = b;
    broken.words[2].rangeStart = 99;
    EXPECT_EQ(text({a, broken}), QStringLiteral("now play it Play, it. slowly"));
}

// Each section hears worst what lies at its own edge: a word cut off, or one made up. The words
// both heard are taken once, and what either heard near its edge gives way to what the other
// heard further from its own.
TEST(LessonSpeechAssembly, takesEachSharedWordOnceFromThePassThatHeardItFurtherFromAnEdge) {
    using LessonSpeechAssembly::text;
    auto words = [](const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' ')); };

    // Both hear 23.5–26.5 s. The first hears "slowly", cut off at its end, as "slow"; the
    // second hears "we", cut off at its start, as "he".
    const LessonSpeechPass first = pass(kFirst, words("we begin now play it slow"), 23.5, 0.5);
    const LessonSpeechPass second = pass(kSecond, words("he begin now play it slowly please"), 0.0, 0.5);
    EXPECT_EQ(text({first, second}), QStringLiteral("we begin now play it slowly please"));

    // The same words placed 0.6 s later by the second section are still one hearing of them.
    const LessonSpeechPass later = pass(kSecond, words("he begin now play it slowly please"), 0.6, 0.5);
    EXPECT_EQ(text({first, later}), QStringLiteral("we begin now play it slowly please"));

    // No word in common (the two heard the shared audio differently): each keeps what lies on
    // its side of the middle of the shared audio, 25 s.
    const LessonSpeechPass heard = pass(kFirst, words("one two three"), 24.1, 0.4);   // mids 24.3, 24.7, 25.1
    const LessonSpeechPass misheard = pass(kSecond, words("tree for five"), 1.4, 0.4); // 25.1, 25.5, 25.9
    EXPECT_EQ(text({heard, misheard}), QStringLiteral("one two tree for five"));

    // A short middle section gives way at both ends.
    const LessonSpeechChunk middle{1, 25, 30, 23.5, 31.5};
    const LessonSpeechChunk last{2, 30, 40, 28.5, 40};
    const LessonSpeechPass p1 = pass(kFirst, words("tap the beat"), 24.2, 0.4);
    const LessonSpeechPass p2 = pass(middle, words("the beat and count four bars then st"), 1.1, 0.8);
    const LessonSpeechPass p3 = pass(last, words("bars then stop now"), 0.1, 0.8);
    EXPECT_EQ(text({p1, p2, p3}), QStringLiteral("tap the beat and count four bars then stop now"));
}

// A recogniser that counts word times from the wrong frame places words past the end of their
// section; then the overlap is found by the words alone (two or more in a row, close to the
// edges), and one shared word is not enough.
TEST(LessonSpeechAssembly, joinsByTheWordsAloneWhereTheTimesCannotHold) {
    using LessonSpeechAssembly::text;
    auto words = [](const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' ')); };
    // The first pass's words run to 44 s of a 26.5 s section.
    const LessonSpeechPass earlier =
        pass(kFirst, words("to be ill disposed he might even have been made in real bullets"), 40.0, 0.3);
    const LessonSpeechPass next =
        pass(kSecond, words("he might even have been made amiable himself and mister john"), 20.6, 0.3);
    EXPECT_EQ(text({earlier, next}),
              QStringLiteral("to be ill disposed he might even have been made amiable himself and mister john"));

    const LessonSpeechPass one = pass(kFirst, words("we play"), 40.0, 0.3);
    const LessonSpeechPass two = pass(kSecond, words("play again"), 20.6, 0.3);
    EXPECT_EQ(text({one, two}), QStringLiteral("we play play again"));
}

// The limits: shared words placed up to 1 s apart are one hearing (one past, two hearings, and
// each pass keeps its side of the middle of the shared audio), and the shared words are looked
// for among the last 30 words of the earlier pass and the first 30 of the later.
TEST(LessonSpeechAssembly, limitsOfTheSharedWords) {
    using LessonSpeechAssembly::text;
    // "w1 w2" at 24.5–25 s in the first pass (mids 24.625, 24.875).
    const LessonSpeechPass before = pass(kFirst, {QStringLiteral("intro"), QStringLiteral("w1"), QStringLiteral("w2")}, 24.25, 0.25);
    struct Case {
        const char* name;
        double apart;
        const char* expected;
    };
    for (const Case& c : {Case{"1 s later", 1.0, "intro w1 w2 end"},
                          Case{"1.01 s later", 1.01, "intro w1 w2 w1 w2 end"},
                          Case{"1 s earlier", -1.0, "intro w1 w2 end"},
                          // All of the second pass's words lie before the middle (25 s).
                          Case{"1.01 s earlier", -1.01, "intro w1 w2"}}) {
        const LessonSpeechPass after = pass(kSecond, {QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("end")},
                                            24.5 - kSecond.audioStart + c.apart, 0.25);
        EXPECT_EQ(text({before, after}), QString::fromUtf8(c.expected)) << c.name;
    }

    for (int heardFirst : {28, 29}) {
        SCOPED_TRACE(testing::Message() << heardFirst << " words before the shared ones");
        QStringList head;
        for (int i = 0; i < heardFirst; ++i)
            head.append(QStringLiteral("x%1").arg(i + 1));
        const QStringList shared{QStringLiteral("w1"), QStringLiteral("w2")};
        // Times past the end of the sections: the words alone count.
        const LessonSpeechPass untimed = pass(kFirst, QStringList{QStringLiteral("intro")} + shared, 43.0, 0.5);
        const LessonSpeechPass after = pass(kSecond, head + shared + QStringList{QStringLiteral("end")}, 30.0, 0.09);
        const QString both = QStringLiteral("intro w1 w2 ") + head.join(QLatin1Char(' ')) + QStringLiteral(" w1 w2 end");
        EXPECT_EQ(text({untimed, after}), heardFirst + 2 <= 30 ? QStringLiteral("intro w1 w2 end") : both);
    }
}
