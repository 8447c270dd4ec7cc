/*
 * Tests exercise links in both directions: make packs a groove as JSON in the URL fragment, and
 * read takes it back from the web form or the app's own scheme. The helpers payload, fragmentOf
 * and web build links by hand, so a test can hand read contents that make would not write.
 * Refusals by the link rules are compared by their ExerciseFailure text through outcome, while
 * unreadable JSON must surface as common::DecodingError. That difference is also how the tests
 * prove which check ran first.
 */
#include "BatterloCore/Notation/ExerciseDocument.h"

#include "Common/Json.h"
#include "BatterloCore/Notation/SharedExerciseLink.h"
#include "Common/Base64.h"
#include "GrooveFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// This file's own names, kept apart from the other test files of a unity batch.
namespace sharedexerciselinktests {

using batterlo::DrumRole;
using batterlo::ExerciseDocument;
using batterlo::ExerciseFailure;
using batterlo::Groove;
using batterlo::SharedExerciseLink;
using fixtures::groove;
using testsupport::outcome;
namespace json = common::json;

namespace {

const QString kInvalid = ExerciseFailure::text(ExerciseFailure::Kind::invalid);

Groove backbeat() {
    // The fixture repeats the four subdivisions for the second bar, giving eight. The notes are
    // deliberately left out of bar order, as the crash on bar 1, beat 0 follows the kick on beat
    // 2.
    Groove g = groove(4, 4, {4, 4, 4, 4},
                      {{DrumRole::kick, 0, 0, 0}, {DrumRole::snare, 0, 1, 0, "accent"}, {DrumRole::hatClosed, 0, 1, 2},
                       {DrumRole::kick, 1, 2, 2}, {DrumRole::crash, 1, 0, 0}},
                      2);
    g.title = QStringLiteral("Backbeat & friends");
    g.tempo = 104;
    // Index 2 is the closed hat on bar 0, beat 1, step 2. Tests below rely on this note's id and
    // on its position, so reordering the list above would break them.
    g.notes[2].probability = 0.5;
    return g;
}

// Appends the fragment as it stands, without percent-encoding, so malformed text reaches the
// reader unchanged.
QString web(const QString& fragment) {
    return QStringLiteral("https://") + SharedExerciseLink::webHost() + QStringLiteral("/batterlo/exercise/#")
           + fragment;
}

QString fragmentOf(const json::Value& payload) {
    return QString::fromLatin1(common::base64::encodeURL(json::writeBytes(payload)));
}

// The same three members that make writes. Tests edit the returned value before encoding it.
json::Value payload(const Groove& g, const char* destination = "editor") {
    return {{"version", 1}, {"destination", destination}, {"exercise", ExerciseDocument(g).toJson()}};
}

// What the grid keeps of a note, for comparing grooves whose fresh ids differ.
std::vector<std::tuple<DrumRole, qint64, qint64, qint64, QString, std::optional<double>>> shape(const Groove& g) {
    std::vector<std::tuple<DrumRole, qint64, qint64, qint64, QString, std::optional<double>>> out;
    for (const auto& n : g.notes)
        out.emplace_back(n.role, n.bar, n.beat, n.step, n.articulation, n.probability);
    return out;
}

// Strict parsing keeps QUrl from quietly repairing a malformed link before read can judge it.
SharedExerciseLink readText(const QString& link) { return SharedExerciseLink::read(QUrl(link, QUrl::StrictMode)); }

} // namespace

TEST(SharedExerciseLink, MadeLinksReadBackWithTheirDestination) {
    const Groove g = backbeat();
    // Taken through ExerciseDocument because the conversion changes the order of the notes: the
    // hat at index 2 of g comes back first, as the id check below shows.
    const Groove expected = ExerciseDocument(g).groove();
    for (const bool notation : {false, true}) {
        const QUrl url = SharedExerciseLink::make(g, notation);
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.host(), SharedExerciseLink::webHost());
        EXPECT_EQ(url.path(), "/batterlo/exercise/");
        EXPECT_FALSE(url.hasQuery());

        // The fragment is compact, key-sorted JSON in unpadded base64url.
        const auto bytes = common::base64::decodeURL(url.fragment().toLatin1());
        // Has to be an ASSERT, since the next statement dereferences the optional.
        ASSERT_TRUE(bytes);
        const QString text = QString::fromUtf8(*bytes);
        // Sorted keys put destination first, then exercise, then version, so the beginning and the
        // end of the text are known without parsing it.
        EXPECT_TRUE(text.startsWith(notation ? QStringLiteral("{\"destination\":\"notation\",\"exercise\":{")
                                             : QStringLiteral("{\"destination\":\"editor\",\"exercise\":{")))
            << text.left(60).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(",\"version\":1}")));
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));

        const SharedExerciseLink link = SharedExerciseLink::read(url);
        EXPECT_EQ(link.notation, notation);
        EXPECT_EQ(link.groove.title, g.title);
        EXPECT_EQ(link.groove.tempo, g.tempo);
        EXPECT_EQ(link.groove.subdivisions, g.subdivisions);
        EXPECT_EQ(shape(link.groove), shape(expected));
        EXPECT_EQ(link.groove.notes[0].id, g.notes[2].id) << "the note with a probability keeps its id";

        // The same fragment behind the drum app's own scheme reads the same groove.
        const SharedExerciseLink app = readText(QStringLiteral("batterlo://exercise#") + url.fragment());
        EXPECT_EQ(app.notation, notation);
        EXPECT_EQ(shape(app.groove), shape(expected));
    }
}

TEST(SharedExerciseLink, RefusesEveryOtherFormOfLink) {
    // The cases reuse this good fragment, so where it is unchanged just the address part can cause
    // the refusal.
    const QString fragment = SharedExerciseLink::make(backbeat(), false).fragment();
    const QString host = SharedExerciseLink::webHost();
    // Grows the fragment by four characters and trims it until the length is one over a multiple
    // of 4. From 402 it goes to 406, then 405. A single leftover character carries 6 bits, less
    // than a byte, so no encoder produces such a length.
    QString oneOver = fragment + QStringLiteral("AAAA");
    while (oneOver.size() % 4 != 1)
        oneOver.chop(1);
    // Some entries differ from a good link by very little: 443 is the default https port yet must
    // not be written out, and a bare question mark counts as a query. The alphabet case swaps the
    // last four characters, so its length stays the same.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"no trailing slash", QStringLiteral("https://%1/batterlo/exercise#%2").arg(host, fragment)},
        {"deeper path", QStringLiteral("https://%1/batterlo/exercise/x#%2").arg(host, fragment)},
        {"port", QStringLiteral("https://%1:443/batterlo/exercise/#%2").arg(host, fragment)},
        {"query", QStringLiteral("https://%1/batterlo/exercise/?a=1#%2").arg(host, fragment)},
        {"empty query", QStringLiteral("https://%1/batterlo/exercise/?#%2").arg(host, fragment)},
        {"user", QStringLiteral("https://me@%1/batterlo/exercise/#%2").arg(host, fragment)},
        {"user and password", QStringLiteral("https://me:pw@%1/batterlo/exercise/#%2").arg(host, fragment)},
        {"other host", QStringLiteral("https://evil.example/batterlo/exercise/#%1").arg(fragment)},
        {"host with a suffix", QStringLiteral("https://%1.evil.example/batterlo/exercise/#%2").arg(host, fragment)},
        {"plain http", QStringLiteral("http://%1/batterlo/exercise/#%2").arg(host, fragment)},
        {"app form with a path", QStringLiteral("batterlo://exercise/x#%1").arg(fragment)},
        {"app form with a slash", QStringLiteral("batterlo://exercise/#%1").arg(fragment)},
        {"app form, other host", QStringLiteral("batterlo://lesson#%1").arg(fragment)},
        {"app scheme with the web path", QStringLiteral("batterlo://%1/batterlo/exercise/#%2").arg(host, fragment)},
        {"no fragment", QStringLiteral("https://%1/batterlo/exercise/").arg(host)},
        {"empty fragment", QStringLiteral("https://%1/batterlo/exercise/#").arg(host)},
        {"padding", web(fragment + QStringLiteral("=="))},
        {"standard alphabet", web(fragment.left(fragment.size() - 4) + QStringLiteral("+/+/"))},
        {"one character over a whole block", web(oneOver)},
    };
    for (const auto& [name, link] : cases)
        EXPECT_EQ(outcome([&] { readText(link); }), kInvalid) << name << ": " << link.left(90).toStdString();
}

TEST(SharedExerciseLink, LimitsAreCheckedBeforeDecoding) {
    // 12002 characters of valid base64url that would decode to broken JSON: refused as too
    // long, never handed to the JSON reader.
    const QString broken = QString::fromLatin1(common::base64::encodeURL(QByteArray(9001, '{')));
    // 9001 bytes are 3000 groups of three, giving 12000 characters, plus one byte that needs two
    // more.
    ASSERT_EQ(broken.size(), 12002);
    EXPECT_EQ(outcome([&] { readText(web(broken)); }), kInvalid);
    // Within the limit the same kind of text reaches the reader, whose own error passes through.
    const QString shortBroken = QString::fromLatin1(common::base64::encodeURL(QByteArray(900, '{')));
    // 900 bytes give 1200 characters. If the length were checked after parsing, the long link
    // above would end in this same exception.
    EXPECT_THROW(readText(web(shortBroken)), common::DecodingError);
}

// 12000 characters is the longest fragment either way. One payload byte more gives 12002
// characters (no unpadded base64url text is 12001 long), which both sides refuse.
TEST(SharedExerciseLink, TheFragmentLimitHoldsAtTwelveThousandCharacters) {
    json::Value p = payload(backbeat());
    // An extra member used as filler. It is measured empty, so each n added later lengthens the
    // payload by exactly one byte.
    p["exercise"]["note"] = "";
    const qsizetype base = json::writeBytes(p).size();
    // Also guards the size_t conversion below, where a negative difference would become a huge
    // length.
    ASSERT_LT(base, 9000);
    p["exercise"]["note"] = std::string(size_t(9000 - base), 'n');
    const QString atLimit = fragmentOf(p);
    ASSERT_EQ(atLimit.size(), 12000);
    EXPECT_EQ(outcome([&] { readText(web(atLimit)); }), "ok");
    p["exercise"]["note"] = std::string(size_t(9001 - base), 'n');
    const QString past = fragmentOf(p);
    ASSERT_EQ(past.size(), 12002);
    EXPECT_EQ(outcome([&] { readText(web(past)); }), kInvalid);

    Groove g = backbeat();
    g.title = QStringLiteral("t");
    const auto shortest = common::base64::decodeURL(SharedExerciseLink::make(g, false).fragment().toLatin1());
    ASSERT_TRUE(shortest);
    // The measured payload already holds one t, so reaching 9000 bytes takes 9000 minus its size
    // more. With a size of 900 the title is 8101 long, 8100 more than before.
    g.title = QString(9001 - shortest->size(), QLatin1Char('t'));
    EXPECT_EQ(SharedExerciseLink::make(g, false).fragment().size(), 12000);
    g.title += QLatin1Char('t');
    // One more letter makes 9001 bytes and thus 12002 characters, so make must refuse by the same
    // limit as read.
    EXPECT_EQ(outcome([&] { SharedExerciseLink::make(g, false); }), kInvalid);
}

TEST(SharedExerciseLink, PayloadIsCheckedBeforeTheGroove) {
    const Groove g = backbeat();
    // Each call edits a fresh payload, so no change leaks into the next case.
    const auto with = [&](auto edit) {
        json::Value p = payload(g);
        edit(p);
        return web(fragmentOf(p));
    };
    // The first entry is unedited and must pass, which shows that the later refusals come from the
    // edits. The title limit includes 1000 itself.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"as made", with([](json::Value&) {})},
        {"version 2", with([](json::Value& p) { p["version"] = 2; })},
        {"destination player", with([](json::Value& p) { p["destination"] = "player"; })},
        {"destination in capitals", with([](json::Value& p) { p["destination"] = "Editor"; })},
        {"title of 1000 characters", with([](json::Value& p) { p["exercise"]["title"] = std::string(1000, 'x'); })},
        {"title of 1001 characters", with([](json::Value& p) { p["exercise"]["title"] = std::string(1001, 'x'); })},
        {"exercise the groove refuses", with([](json::Value& p) { p["exercise"]["tempo"] = 500; })},
    };
    // Matched to the cases by position; a case added above needs its result at the same index.
    const QString expected[] = {"ok", kInvalid, kInvalid, kInvalid, "ok", kInvalid, kInvalid};
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcome([&] { readText(cases[i].second); }), expected[i]) << cases[i].first;

    // A payload of the wrong shape is the JSON reader's error.
    EXPECT_THROW(readText(with([](json::Value& p) { p.erase("destination"); })), common::DecodingError);
    // A version of the wrong type is a decoding error, whereas the number 2 above has the right
    // type and is refused as invalid.
    EXPECT_THROW(readText(with([](json::Value& p) { p["version"] = "1"; })), common::DecodingError);
}

TEST(SharedExerciseLink, MakingRefusesWhatTheLinkCannotCarry) {
    Groove tooLong = backbeat();
    // At 9500 bytes the title alone exceeds the 9000 that fit into 12000 characters.
    tooLong.title = QString(9500, QLatin1Char('t'));
    EXPECT_EQ(outcome([&] { SharedExerciseLink::make(tooLong, false); }), kInvalid);

    Groove clash = backbeat();
    // Lands on the place of the closed hat, bar 0, beat 1, step 2. The collision text must come
    // through as it is, not turned into the general invalid one.
    clash.notes.push_back(batterlo::GrooveNote::make(DrumRole::ride, 0, 1, 2, "normal"));
    EXPECT_EQ(outcome([&] { SharedExerciseLink::make(clash, true); }),
              ExerciseFailure::text(ExerciseFailure::Kind::collision));
}

} // namespace sharedexerciselinktests
