// The student's saved strums: saving in place or as a new entry, starters loaded as named
// copies, saved strums loaded exactly, and pasted strum codes kept as text before they are
// read, with the record telling the outcome and nothing lost when the text holds no code.

#include "SessionFixture.h"

#include "Common/UuidText.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"

using namespace sessiontest;

namespace {

// Encodes with the URL-safe alphabet and no trailing "=", so the code can stand in a link's query
// value without escaping.
QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ZaveStrumPattern sharedPattern() {
    ZaveStrumPattern p = ZaveStrumPattern::makeDefault();
    p.title = QStringLiteral("Campfire");
    p.subdivision = QStringLiteral("sixteenth");
    // Sixteen slots with hits at 0, 3, 6, 8, 11 and 14. The row is uneven, so a slot lost or
    // shifted on the way through an import shows up when A is compared.
    p.A = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    p.chain = {QStringLiteral("A"), QStringLiteral("A")};
    return p;
}

class StrumLibrary : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }

    // Waits for the import task and then for the session to settle, so the assertions after a
    // paste see its finished result.
    void paste(const QString& text) {
        testsupport::await(session->importStrumText(text));
        settle();
    }
    // Returns a reference into the live composition. A test that compares the strum before and
    // after a step must copy it by value first, or it would compare the strum with itself.
    const ZaveStrumPattern& strum() const { return session->composition().strum; }
    std::vector<QString> titles() const {
        std::vector<QString> out;
        for (const auto& p : session->strumLibrary())
            out.push_back(p.title);
        return out;
    }
};

TEST_F(StrumLibrary, SavingTwiceKeepsOneEntryAndSavesAgainInPlace) {
    session->saveStrum();
    session->saveStrum();
    ASSERT_EQ(session->strumLibrary().size(), 1u);
    EXPECT_EQ(session->strumLibrary().front(), strum());

    // An edit of the loaded pattern updates its entry, wherever it stands.
    session->useStrumStarter(QStringLiteral("quarters"));
    // The starter was loaded under an id of its own, so this save appends a second entry and
    // leaves the first one in front.
    session->saveStrum();
    // Goes back to the older entry, which is no longer the last one. The save below must therefore
    // find its entry by id; rewriting the newest entry would fail the checks.
    session->useStrum(session->strumLibrary().front().id);
    session->editComposition([](ZaveComposition& c) { c.strum.A[2] = 1; });
    session->saveStrum();
    ASSERT_EQ(session->strumLibrary().size(), 2u);
    EXPECT_EQ(session->strumLibrary().front().A[2], 1);
    // Still two titles in the order they were first saved: an update in place neither moves an
    // entry nor renames it.
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("Strum pattern"), QStringLiteral("My Quarter Notes")}));

    // The write has to finish before the document is read back. Its strums field is optional,
    // hence the wrapped library in the comparison.
    finishSaving();
    EXPECT_EQ(savedDocument().strums, std::optional(session->strumLibrary()));
}

TEST_F(StrumLibrary, StartersAreLoadedAndSavedAsNamedCopies) {
    struct Case {
        const char* key;
        const char* title;
    };
    for (const Case& c : {Case{"folk", "My Folk Down-Up"}, Case{"quarters", "My Quarter Notes"},
                          Case{"16-funk", "My Funk 16ths"}}) {
        SCOPED_TRACE(c.key);
        const auto& starters = ZaveStrumPattern::starters();
        const auto starter = std::find_if(starters.begin(), starters.end(),
                                          [&](const ZaveStrumStarter& s) { return s.key == QLatin1String(c.key); });
        ASSERT_NE(starter, starters.end());
        session->useStrumStarter(QString::fromLatin1(c.key));
        EXPECT_EQ(strum().title, QString::fromUtf8(c.title));
        // The copy has an id of its own, while its slots and subdivision stay those of the
        // starter.
        EXPECT_NE(strum().id, starter->pattern.id);
        EXPECT_EQ(strum().A, starter->pattern.A);
        EXPECT_EQ(strum().subdivision, starter->pattern.subdivision);
    }

    // Loading the same starter twice and saving each time gives two entries.
    const size_t before = session->strumLibrary().size();
    session->useStrumStarter(QStringLiteral("folk"));
    session->saveStrum();
    // Loading the starter again is what makes the second entry. Two saves without it would share
    // one id and update a single entry, as in the test above.
    session->useStrumStarter(QStringLiteral("folk"));
    session->saveStrum();
    ASSERT_EQ(session->strumLibrary().size(), before + 2);
    EXPECT_NE(session->strumLibrary()[before].id, session->strumLibrary()[before + 1].id);

    // An unknown key changes nothing.
    const ZaveStrumPattern kept = strum();
    session->useStrumStarter(QStringLiteral("nope"));
    EXPECT_EQ(strum(), kept);
}

TEST_F(StrumLibrary, AStrumCarryingAStartersIdIsSavedAsACopy) {
    // Index 4 has to be the folk starter, because the title expected below is made from its name.
    // Reordering the starters means changing this index.
    const ZaveStrumPattern starter = ZaveStrumPattern::starters()[4].pattern;
    // Writes the starter into the composition with its own id, going round useStrumStarter, which
    // would have given the copy a new one. Saving has to notice the starter's id by itself.
    session->editComposition([&](ZaveComposition& c) { c.strum = starter; });
    ASSERT_EQ(strum().id, starter.id);
    session->saveStrum();
    ASSERT_EQ(session->strumLibrary().size(), 1u);
    EXPECT_NE(session->strumLibrary().front().id, starter.id);
    EXPECT_EQ(session->strumLibrary().front().title, QStringLiteral("My Folk Down-Up"));
    // The editor takes over the new id and title too, so a further save would update this entry
    // and not add another copy.
    EXPECT_EQ(strum(), session->strumLibrary().front()) << "the editor goes on with the copy";
}

TEST_F(StrumLibrary, UsingASavedStrumLoadsItExactlyAndAnUnknownIdChangesNothing) {
    session->useStrumStarter(QStringLiteral("16-pop"));
    session->saveStrum();
    const ZaveStrumPattern saved = session->strumLibrary().front();
    // Moves the editor to a different pattern, so the equality below can only come from useStrum
    // loading the saved one.
    session->useStrumStarter(QStringLiteral("quarters"));
    session->useStrum(saved.id);
    EXPECT_EQ(strum(), saved);

    const ZaveStrumPattern kept = strum();
    // A freshly made id matches no entry. The call is ignored quietly: the strum stays and no
    // error message is set.
    session->useStrum(common::uuids::make());
    EXPECT_EQ(strum(), kept);
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(StrumLibrary, PastedTextIsKeptAndReadInEveryForm) {
    const QByteArray document = sharedPattern().exportData();
    struct Case {
        const char* name;
        QString text;
        QString title;
    };
    // Two adjacent raw literals that join into one JSON text. It has no title, and its rows, chain
    // and subdivision sit inside "snapshot", so it tests both that layout and the fallback title
    // "Shared strum".
    const QByteArray untitled = R"({"format":"zto-strum-pattern-v1","version":1,"snapshot":{"A":[1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0],)"
                                R"("B":[1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0],"chain":["A","B"],"current":"A","subdivision":"eighth"}})";
    // The first three cases carry the same document as plain JSON, as a bare code and as the strum
    // value of a link. The link also has another parameter before the code and blanks around the
    // whole text.
    const std::vector<Case> cases{
        {"json", QString::fromUtf8(document), QStringLiteral("Campfire")},
        {"code", base64url(document), QStringLiteral("Campfire")},
        {"link", QStringLiteral("  https://example.org/strum?x=1&strum=") + base64url(document) + QStringLiteral("\n"),
         QStringLiteral("Campfire")},
        {"untitled", QString::fromUtf8(untitled), QStringLiteral("Shared strum")},
    };
    const ZaveStrumPattern current = strum();
    // Nothing is cleared between cases, so case i leaves i + 1 assets, records and patterns, with
    // the newest at the back. The same document pasted three times gives three entries, not one.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        paste(cases[i].text);
        ASSERT_EQ(session->strumLibrary().size(), i + 1);
        ASSERT_EQ(session->assets().size(), i + 1);
        ASSERT_EQ(session->imports().size(), i + 1);
        // These references point into the session's lists and are taken after the paste. They must
        // not outlive the iteration, since the next paste adds to the same lists.
        const ZaveAsset& asset = session->assets().back();
        const ZaveImportRecord& record = session->imports().back();
        const ZaveStrumPattern& pattern = session->strumLibrary().back();
        EXPECT_EQ(asset.displayName, QStringLiteral("Shared strum.txt"));
        // The size is counted in UTF-8 bytes of the untouched text. For the link that includes two
        // leading spaces and the final newline, three bytes that trimming would lose.
        EXPECT_EQ(asset.byteCount, cases[i].text.toUtf8().size()) << "kept as pasted, not trimmed";
        EXPECT_EQ(record.originalAssetID, asset.id);
        EXPECT_EQ(record.detectedKind, QStringLiteral("zto-strum-pattern-v1"));
        EXPECT_EQ(record.conversionState, QStringLiteral("Strum ready") + dot + QStringLiteral("original text preserved"));
        EXPECT_EQ(pattern.title, cases[i].title);
        // Pattern and import record both point to the kept asset, so the original text can be
        // found from either one.
        EXPECT_EQ(pattern.originalAssetID, asset.id);
        EXPECT_NE(pattern.id, sharedPattern().id);
    }
    // Entry 1 is the bare code, so this checks that the slots survive the trip through base64url.
    EXPECT_EQ(session->strumLibrary()[1].A, sharedPattern().A);
    EXPECT_EQ(strum(), current) << "an imported strum waits in the library";
    EXPECT_FALSE(session->isImportingRhythm());

    // Saved with its originals, and every journal entry acknowledged.
    const ZaveDocument saved = savedDocument();
    EXPECT_EQ(saved.strums, std::optional(session->strumLibrary()));
    EXPECT_EQ(QDir(path(QStringLiteral("FileImports"))).entryList(QDir::Files), QStringList());
}

TEST_F(StrumLibrary, TextWithoutAValidCodeKeepsItsTextAndRecordAndAddsNoPattern) {
    struct Case {
        const char* name;
        QString text;
        QString reason;
    };
    // The cases fail at successive stages: no code in the text, a link whose strum value is empty,
    // JSON of another format, and the right format without the needed fields. Each stage has its
    // own reason in the record.
    const std::vector<Case> cases{
        {"prose", QStringLiteral("Down, down-up, up-down-up!"), QStringLiteral("No valid strum code found")},
        {"link without code", QStringLiteral("https://example.org/?strum="), QStringLiteral("No valid strum code found")},
        {"other format", QStringLiteral(R"({"format":"zto-groove","version":1})"), QStringLiteral("Unsupported strum format")},
        {"missing fields", QStringLiteral(R"({"format":"zto-strum-pattern-v1","version":1,"A":[1]})"),
         QStringLiteral("Missing strum fields")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        paste(cases[i].text);
        ASSERT_EQ(session->assets().size(), i + 1);
        ASSERT_EQ(session->imports().size(), i + 1);
        EXPECT_EQ(session->imports().back().conversionState,
                  QStringLiteral("Original text preserved") + dot + cases[i].reason);
        // The detected kind is the strum format even for the text that calls itself "zto-groove":
        // it follows the import that was tried, not what the text says.
        EXPECT_EQ(session->imports().back().detectedKind, QStringLiteral("zto-strum-pattern-v1"));
    }
    EXPECT_TRUE(session->strumLibrary().empty());
    EXPECT_FALSE(session->errorMessage()) << "a format failure is recorded, not shown";
    EXPECT_EQ(savedDocument().imports.size(), cases.size());
}

TEST_F(StrumLibrary, TextTheStoreRefusesChangesNothing) {
    // 2,097,153 ASCII characters, one byte each in UTF-8, so the text is one byte over 2 MiB.
    // Unlike a format failure, this refusal leaves no asset or record and is shown as an error
    // message.
    paste(QString(2 * 1024 * 1024 + 1, QLatin1Char('a')));
    EXPECT_TRUE(session->assets().empty());
    EXPECT_TRUE(session->imports().empty());
    EXPECT_TRUE(session->strumLibrary().empty());
    EXPECT_EQ(session->errorMessage(),
              QStringLiteral("This import is too large to read safely. The original file has not been changed."));
    EXPECT_FALSE(session->isImportingRhythm());
}

TEST_F(StrumLibrary, APasteWhileAnotherRhythmImportRunsDoesNothing) {
    const QString code = base64url(sharedPattern().exportData());
    // The task is held without being awaited. A QCoro task starts running when it is called, so
    // the importing flag is already set on the next line.
    auto running = session->importStrumText(code);
    EXPECT_TRUE(session->isImportingRhythm());
    testsupport::await(session->importStrumText(code));
    testsupport::await(std::move(running));
    settle();
    // The two pastes hold the same code, yet equal pastes made one after another each add an
    // entry. A count of one therefore means the second was turned away, not merged with the first.
    EXPECT_EQ(session->strumLibrary().size(), 1u);
    EXPECT_EQ(session->assets().size(), 1u);
    EXPECT_EQ(session->imports().size(), 1u);
}

TEST(StrumLibraryUnloaded, NothingChangesBeforeTheSavedMusicIsLoaded) {
    // The guards of a session that has not loaded: no save, no starter, no import.
    struct Unloaded : SessionTest {
        void TestBody() override {}
        void check() {
            start();
            const ZaveStrumPattern before = session->composition().strum;
            session->saveStrum();
            session->useStrumStarter(QStringLiteral("folk"));
            testsupport::await(session->importStrumText(QStringLiteral("anything")));
            settle();
            EXPECT_TRUE(session->strumLibrary().empty());
            EXPECT_EQ(session->composition().strum, before);
            EXPECT_TRUE(session->assets().empty());
            EXPECT_TRUE(session->imports().empty());
            EXPECT_FALSE(session->errorMessage());
        }
    } unloaded;
    unloaded.check();
}

} // namespace
