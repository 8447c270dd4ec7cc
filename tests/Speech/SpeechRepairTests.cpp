// Repairs of recognised music speech: doubtful picking and scale-shape instructions, and
// music words recovered from the recogniser's alternatives. The vocabulary the recognisers get.

#include "support/TestSupport.h"

#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonSpeechAlternatives.h"
#include "Veltrane/Speech/LessonSpeechRecovery.h"

#include <gtest/gtest.h>

using LessonSpeechRecovery::needsRecovery;
using LessonSpeechRecovery::recover;

// needsRecovery judges the text alone, before there is any retry to compare it with. A picking
// instruction is doubtful when the replacement has fewer letters than the pattern it replaces:
// P-I-M after P-I-M-A is, P-I-M-A after P-I-M is not. A scale instruction is doubtful when "shape"
// follows in the same sentence without its letter.
TEST(LessonSpeechRecovery, findsDoubtfulInstructions) {
    struct Case {
        const char* text;
        bool doubtful;
    };
    // Near misses are listed beside the doubtful texts, so a looser check fails here too. Letters
    // parted by spaces count like hyphenated ones, "A minus scale" is doubtful without any shape
    // being named, and a "the shape" in the next sentence does not count against the scale. Empty
    // text needs no recovery.
    for (const Case& c : {Case{"Instead of P-I-M-A, try P-I-M.", true}, Case{"Instead of P-I-M, try P-I-M-A.", false},
                          Case{"Instead of P I M A just play P M I A.", false},
                          Case{"Play the A minor scale using the shape.", true},
                          Case{"Play the A minor scale using the E shape.", false},
                          Case{"Play the A minor scale slowly.", false},
                          Case{"Play the A minus scale with the first finger.", true},
                          Case{"play the a minor scale with a shape", false},
                          Case{"Play the A minor scale. Use the shape with care.", false}, Case{"", false}})
        EXPECT_EQ(needsRecovery(QString::fromUtf8(c.text)), c.doubtful) << c.text;
}

// recover may replace only the doubtful words and must hand back the primary unchanged when the
// retry is ambiguous or contradicts it.
TEST(LessonSpeechRecovery, takesOnlyClearRetryWords) {
    struct Case {
        const char* primary;
        const char* retry;
        // Equal to the primary in the rows where the retry has to be refused.
        const char* result;
    };
    // The first row keeps the primary's comma and full stop and takes only P-M-I-A; the second
    // offers two different patterns, so neither is taken. In the third the whole scale sentence is
    // replaced, "Now" included, while "Then rest." stays and the retry's "Good." is dropped. An E
    // minor retry cannot repair an A minor sentence, nor can a retry that gives the scale sentence
    // twice. One clear retry repairs both copies of a repeated sentence, and an empty primary
    // stays empty.
    const Case cases[] = {
        {"Instead of P-I-M-A, try P-I-M.", "Instead of P-I-M-A try P-M-I-A", "Instead of P-I-M-A, try P-M-I-A."},
        {"Instead of P-I-M-A, try P-I-M.", "Instead of P-I-M-A try P-M-I-A. Instead of P-I-M-A try P-A-M-I",
         "Instead of P-I-M-A, try P-I-M."},
        {"Play the A minor scale using the shape. Then rest.", "Now play the A minor scale using the E shape. Good.",
         "Now play the A minor scale using the E shape. Then rest."},
        {"Play the A minor scale using the shape.", "Play the E minor scale using the E shape.",
         "Play the A minor scale using the shape."},
        {"Play the A minor scale using the shape.", "A minor scale using the E shape. A minor scale using the E shape.",
         "Play the A minor scale using the shape."},
        {"Play the A minor scale using the shape. Play the A minor scale using the shape.",
         "Play the A minor scale using the C shape", "Play the A minor scale using the C shape. Play the A minor scale using the C shape."},
        {"", "Play the A minor scale using the C shape", ""},
    };
    // Some rows share a primary, so the printed text alone does not tell which one failed; the
    // retry does.
    for (const Case& c : cases)
        EXPECT_EQ(recover(QString::fromUtf8(c.primary), QString::fromUtf8(c.retry)), QString::fromUtf8(c.result))
            << c.primary;
}

TEST(LessonMusicVocabulary, holdsTheTermsAndTheMissingWordsPronunciations) {
    const auto& terms = LessonMusicVocabulary::terms();
    // The size is asserted first because the indexes below depend on it. Entries 62 to 97, the
    // last 36, run from "C major" to "B seven", so a term added or moved earlier in the list
    // shifts these checks.
    ASSERT_EQ(terms.size(), 98u);
    EXPECT_EQ(terms.front(), QStringLiteral("music lesson"));
    EXPECT_EQ(terms[61], QStringLiteral("shuffle"));
    EXPECT_EQ(terms[62], QStringLiteral("C major"));
    EXPECT_EQ(terms.back(), QStringLiteral("B seven"));
    const auto& words = LessonMusicVocabulary::words();
    // Compares the whole word, case included, and gives words.end() when it is absent.
    const auto find = [&](const char* w) {
        return std::find_if(words.begin(), words.end(), [&](const auto& v) { return v.word == QLatin1String(w); });
    };
    for (const char* w : {"paradiddle", "arpeggio", "pentatonic", "mixolydian", "hi-hat"})
        EXPECT_NE(find(w), words.end()) << w;
    EXPECT_EQ(find("paradiddle")->phones, QStringLiteral("P EH R AH D IH D AH L"));
}

namespace {

// The text carries its own leading space, because resolve joins segments without adding a
// separator.
LessonSpeechAlternative seg(const char* text, QStringList alternatives = {}) {
    return {QString::fromUtf8(text), alternatives};
}

// The notes are compared word for word, so a change to the wording in the resolver must be made
// here as well.
const QString kNoteA = QStringLiteral("A music term was recovered from an on-device recognition alternative. Confirm the "
                                      "fret or tempo before sending; recording retained.");
const QString kNoteB = QStringLiteral("A musical note name was recovered from an on-device recognition alternative. "
                                      "Confirm the assignment before sending; recording retained.");
const QString kNoteC = QStringLiteral("Strum directions were recovered from on-device recognition alternatives to match "
                                      "the stated note subdivisions. Confirm the notation before sending; recording "
                                      "retained.");

} // namespace

TEST(LessonSpeechAlternatives, repairsMusicWordsFromAlternatives) {
    using LessonSpeechAlternatives::resolve;
    using Notes = std::vector<QString>;
    EXPECT_EQ(resolve({}).text, QString());
    EXPECT_TRUE(resolve({}).notes.empty());

    // "fred 5" becomes "Fret 5" because an earlier segment speaks of a position and the
    // alternative keeps the same figure. The alternative's capital is kept. With "five" for "5",
    // or with no position mentioned, the recognised words stay.
    auto r = resolve({seg("play it in the fifth position"), seg(" fred 5", {QStringLiteral(" Fret 5")})});
    EXPECT_EQ(r.text, QStringLiteral("play it in the fifth position Fret 5"));
    EXPECT_EQ(r.notes, Notes{kNoteA});
    r = resolve({seg("play it in the fifth position"), seg(" fred 5", {QStringLiteral(" fret five")})});
    EXPECT_EQ(r.text, QStringLiteral("play it in the fifth position fred 5"));
    EXPECT_TRUE(r.notes.empty());
    r = resolve({seg("play it there"), seg(" fred 5", {QStringLiteral(" fret 5")})});
    EXPECT_EQ(r.text, QStringLiteral("play it there fred 5"));

    // Here the context lies on both sides: the number before and "per minute" after. With "please"
    // following, "beaks" is left alone.
    r = resolve({seg("set it to 80"), seg(" beaks", {QStringLiteral(" Beats")}), seg(" per minute")});
    EXPECT_EQ(r.text, QStringLiteral("set it to 80 Beats per minute"));
    EXPECT_EQ(r.notes, Notes{kNoteA});
    r = resolve({seg("set it to 80"), seg(" beaks", {QStringLiteral(" beats")}), seg(" please")});
    EXPECT_EQ(r.text, QStringLiteral("set it to 80 beaks please"));

    // Only one alternative is a note name, so "sea" does not compete with "C". When C and D are
    // both offered the choice is open and "see" stays. A lower-case "c" is neither chosen nor
    // counted as a rival to "C".
    r = resolve({seg(" see", {QStringLiteral(" C"), QStringLiteral(" sea")}), seg(" major scale")});
    EXPECT_EQ(r.text, QStringLiteral(" C major scale"));
    EXPECT_EQ(r.notes, Notes{kNoteB});
    r = resolve({seg(" see", {QStringLiteral(" C"), QStringLiteral(" D")}), seg(" major scale")});
    EXPECT_EQ(r.text, QStringLiteral(" see major scale"));
    r = resolve({seg(" see", {QStringLiteral(" c"), QStringLiteral(" C")}), seg(" major scale")});
    EXPECT_EQ(r.text, QStringLiteral(" C major scale"));

    // The stated eighths make the second segment "down up"; the note is given once.
    r = resolve({seg("the strum pattern is eighth notes"), seg(" down up"),
                 seg(" down down", {QStringLiteral(" down up")}), seg(" down up"), seg(" down up")});
    EXPECT_EQ(r.text, QStringLiteral("the strum pattern is eighth notes down up down up down up down up"));
    EXPECT_EQ(r.notes, Notes{kNoteC});
    // The same segments as above, but the added "with a swing" is enough to stop the repair.
    r = resolve({seg("the strum pattern is eighth notes with a swing"), seg(" down up"),
                 seg(" down down", {QStringLiteral(" down up")}), seg(" down up"), seg(" down up")});
    EXPECT_TRUE(r.notes.empty());
    // The stated rhythm alone never rewrites a stroke; without an alternative that fits, nothing
    // changes.
    r = resolve({seg("the strum pattern is eighth notes"), seg(" down up"), seg(" down down"), seg(" down up"),
                 seg(" down up")});
    EXPECT_TRUE(r.notes.empty());
}

// The strum description is looked for up to 700 characters back from the run: at 700 the run is
// repaired, at 701 it is left as recognized.
TEST(LessonSpeechAlternatives, theStrumDescriptionReachesSevenHundredCharactersBack) {
    using LessonSpeechAlternatives::resolve;
    for (const int reach : {700, 701}) {
        SCOPED_TRACE(reach);
        QString described = QStringLiteral("strum pattern is eighth notes");
        // The description is 29 characters long, so 671 or 672 spaces are added and the run begins
        // exactly at the distance under test. For the same reason the run's first segment has no
        // leading space.
        described += QString(reach - described.size(), QLatin1Char(' '));
        ASSERT_EQ(described.size(), reach);
        const auto r = resolve({{described, {}}, seg("down up"), seg(" down down", {QStringLiteral(" down up")}),
                                seg(" down up"), seg(" down up")});
        EXPECT_EQ(r.notes, (reach <= 700 ? std::vector<QString>{kNoteC} : std::vector<QString>{}));
        EXPECT_EQ(r.text.endsWith(QStringLiteral("down up down up down up down up")), reach <= 700);
    }
}

TEST(LessonSpeechAlternatives, readsStrumWordsAndPatterns) {
    using namespace LessonSpeechAlternatives;
    // Filler such as "use" and the punctuation are dropped, but an "and" among the strokes makes
    // the whole text unusable and gives an empty list.
    EXPECT_EQ(tokens(QStringLiteral("use down, up!")), (QStringList{QStringLiteral("down"), QStringLiteral("up")}));
    EXPECT_TRUE(tokens(QStringLiteral("down up and down")).isEmpty());
    EXPECT_TRUE(tokens(QString()).isEmpty());
    EXPECT_EQ(expected(QStringLiteral("strum pattern: sixteenth notes")).size(), 16);
    const QString d = QStringLiteral("down"), u = QStringLiteral("up");
    // Four alternating sixteenths and then two eighths, both down, fill half a bar of four beats;
    // played twice that makes 12 strokes.
    EXPECT_EQ(expected(QStringLiteral("strum pattern alternating sixteenth and eighth notes")),
              (QStringList{d, u, d, u, d, d, d, u, d, u, d, d}));
    // Two note values without "alternating" do not settle an order, so no pattern is expected.
    EXPECT_TRUE(expected(QStringLiteral("strum pattern in eighth and sixteenth notes")).isEmpty());
    // The mention of triplets does not change the count: eighth notes still give 8 strokes.
    EXPECT_EQ(expected(QStringLiteral("strum pattern with triplets in eighth notes")).size(), 8);
}
