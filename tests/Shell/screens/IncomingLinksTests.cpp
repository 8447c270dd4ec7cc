// Links and files from outside: which reader each goes to, the pairing question, the received
// lesson's sheet and the one alert for anything unreadable.

#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Common/Base64.h"
#include "Common/Json.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Platform/WebAuthentication.h"
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"
#include "Veltrane/Teacher/TeacherError.h"

using namespace sessiontest;

namespace {

// Sixty-four hex digits, the written length of a SHA-256 digest (32 bytes at two digits each), so
// the record passes as well formed.
const QString pin = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// A pairing record that is valid unless the caller passes another endpoint, so a refusal can be
// traced to that one value. The extra name field has no counterpart in the TeacherPairing the
// first test expects, which shows that an unknown field does not stop a read.
QByteArray pairingJson(const QString& endpoint = QStringLiteral("https://studio-mac.local:8443")) {
    return common::json::writeBytes(common::json::Value{{"version", 1},
                                                        {"endpoint", endpoint.toStdString()},
                                                        {"token", std::string(40, 't')},
                                                        {"certificateSHA256", pin.toStdString()},
                                                        {"name", "ignored"}});
}
QString pairLink(const QByteArray& fragment) { return QStringLiteral("zto-veltrane://pair#") + QString::fromLatin1(fragment); }

// Each call makes a fresh id, so two samples are different lessons whatever their titles.
ZaveSharedLesson sampleLesson(const QString& title) {
    ZaveSharedLesson lesson;
    lesson.id = QUuid::createUuid();
    lesson.title = title;
    lesson.recap = QStringLiteral("Ghost notes on the snare");
    lesson.tasks = {QStringLiteral("Play it at 80")};
    return lesson;
}

TEST(ConnectionLink, ReadsTheRecordFromAnyBase64FormAndRefusesEverythingElse) {
    const QByteArray json = pairingJson();
    const TeacherPairing expected{1, QStringLiteral("https://studio-mac.local:8443"), QString(40, QLatin1Char('t')), pin};
    for (const QByteArray& fragment : {common::base64::encodeURL(json), json.toBase64()}) {
        EXPECT_EQ(TeacherPairing::readConnectionLink(QUrl(pairLink(fragment))), expected) << fragment.toStdString();
    }

    const QByteArray good = common::base64::encodeURL(json);
    // The first four rows keep the good fragment and alter one part of the address, so it is the
    // address that is refused. The last two go the other way: link and encoding are right and just
    // the endpoint is wrong, once a public host over https and once a local host over http.
    const struct {
        const char* name;
        QString link;
    } bad[] = {
        {"another scheme", QStringLiteral("https://pair#") + QString::fromLatin1(good)},
        {"another host", QStringLiteral("zto-veltrane://lesson#") + QString::fromLatin1(good)},
        {"a path", QStringLiteral("zto-veltrane://pair/x#") + QString::fromLatin1(good)},
        {"a query", QStringLiteral("zto-veltrane://pair?a=1#") + QString::fromLatin1(good)},
        {"no fragment", QStringLiteral("zto-veltrane://pair")},
        {"not base64", QStringLiteral("zto-veltrane://pair#not*base64!")},
        {"8192 characters", pairLink(QByteArray(8192, 'A'))},
        {"not JSON", pairLink(common::base64::encodeURL("hello"))},
        {"a public host", pairLink(common::base64::encodeURL(pairingJson(QStringLiteral("https://example.com"))))},
        {"plain http", pairLink(common::base64::encodeURL(pairingJson(QStringLiteral("http://studio-mac.local"))))},
    };
    for (const auto& row : bad)
        EXPECT_ANY_THROW(TeacherPairing::readConnectionLink(QUrl(row.link))) << row.name;
}

// Feeds links and files into a ZaveIncomingLinks that works on a loaded session. In place of a
// real teacher connection it gets two callbacks: one records in paired what goes through, the
// other answers from alreadyPaired. Tests call an opening method, let the session settle where the
// result comes later, and look at the state left behind.
class IncomingLinks : public SessionTest {
protected:
    // The session is loaded first because ZaveIncomingLinks is given a reference to it. The
    // callbacks capture this, so alreadyPaired is read when the question is asked and a test can
    // change it halfway.
    void SetUp() override {
        startAndLoad();
        links = std::make_unique<ZaveIncomingLinks>(
            *session, ZaveIncomingLinks::Teacher{[this](TeacherPairing p) { paired.push_back(p); },
                                                 [this] { return alreadyPaired; }});
    }
    std::unique_ptr<ZaveIncomingLinks> links;
    std::vector<TeacherPairing> paired;
    bool alreadyPaired = false;
};

TEST_F(IncomingLinks, EachInputGoesToItsReaderAndFailuresShowTheirOneMessage) {
    const ZaveSharedLesson lesson = sampleLesson(QStringLiteral("Week 3"));
    const QString httpsLink = lesson.link();
    // Cuts the web link at its # and puts the rest behind the app's own address, so both links
    // carry the same lesson.
    const QString schemeLink = QStringLiteral("zto-veltrane://lesson") + httpsLink.mid(httpsLink.indexOf(QLatin1Char('#')));
    const QUrl file = lesson.attachment();
    // Same bytes under another ending, so the extension alone makes the difference.
    QFile::copy(file.toLocalFile(), tmp.path() + QStringLiteral("/lesson.txt"));
    QFile big(tmp.path() + QStringLiteral("/big.vtlesson"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(ZaveSharedLesson::maximumFileBytes + 1, ' '));
    big.close();

    enum Outcome { pairing, shown, badPairing, badLesson };
    // Two messages cover the failures: an address on the pair host that can't be read gives
    // badPairing, the other failures give badLesson. So zto-veltrane:pair#abc counts as a lesson
    // failure: without the two slashes pair is a path and the host is empty.
    const struct {
        const char* name;
        QString argument;
        Outcome outcome;
    } rows[] = {
        {"pairing link", pairLink(common::base64::encodeURL(pairingJson())), pairing},
        {"pairing link that does not decode", QStringLiteral("zto-veltrane://pair#a@b"), badPairing},
        {"pairing link with an invalid record", pairLink(common::base64::encodeURL("{}")), badPairing},
        {"lesson link on the web", httpsLink, shown},
        {"lesson link in the app's scheme", schemeLink, shown},
        {"lesson file", file.toLocalFile(), shown},
        {"lesson file with another extension", tmp.path() + QStringLiteral("/lesson.txt"), badLesson},
        {"lesson file over the size limit", big.fileName(), badLesson},
        {"missing file", tmp.path() + QStringLiteral("/none.vtlesson"), badLesson},
        {"another scheme", QStringLiteral("mailto:someone@example.com"), badLesson},
        {"the app's scheme without a host", QStringLiteral("zto-veltrane:pair#abc"), badLesson},
        {"no scheme", QStringLiteral("pair"), badLesson},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A received lesson closes the tool sheet; anything else leaves it open.
        session->setPresentedTool(ZaveTool::tempo);
        links->openArgument(row.argument);
        settle();
        EXPECT_EQ(session->presentedTool(), row.outcome == shown ? std::nullopt : std::optional(ZaveTool::tempo));
        session->setPresentedTool(std::nullopt);
        EXPECT_EQ(links->confirmsTeacherPairing(), row.outcome == pairing);
        EXPECT_EQ(links->pendingTeacherPairing().has_value(), row.outcome == pairing);
        EXPECT_EQ(links->hasIncomingLesson(), row.outcome == shown);
        if (row.outcome == shown) {
            EXPECT_EQ(links->incomingLesson()->title, QStringLiteral("Week 3"));
        }
        const std::optional<QString> error = row.outcome == badPairing ? ZaveIncomingLinks::invalidPairingText
            : row.outcome == badLesson                                 ? ZaveIncomingLinks::invalidLessonText
                                                                       : std::optional<QString>();
        EXPECT_EQ(links->lessonImportError(), error);
        // Clears what this row left so that the next begins empty. Cancelling and dismissing run
        // for every row, also where there is nothing to clear.
        links->cancelPairing();
        links->dismissIncomingLesson();
        links->setHasLessonImportError(true);
        EXPECT_EQ(links->lessonImportError(), error) << "writing true changes nothing";
        links->dismissLessonImportError();
    }
    EXPECT_TRUE(paired.empty()) << "nothing is paired without the user's confirmation";
}

TEST_F(IncomingLinks, WebAddressesAreReadAsLessonLinks) {
    links->continueWebActivity(std::nullopt);
    settle();
    EXPECT_FALSE(links->lessonImportError());
    EXPECT_FALSE(links->hasIncomingLesson());

    links->continueWebActivity(QUrl(QStringLiteral("https://example.com/not-a-lesson")));
    // The message is there without a settle, so this refusal comes within the call. It also has
    // its own text, unlike a bad lesson opened through openArgument.
    EXPECT_EQ(links->lessonImportError(), ZaveIncomingLinks::invalidLessonLinkText);
    links->dismissLessonImportError();

    links->continueWebActivity(QUrl(sampleLesson(QStringLiteral("From the web")).link()));
    settle();
    ASSERT_TRUE(links->hasIncomingLesson());
    EXPECT_EQ(links->lessonTitle(), QStringLiteral("From the web"));
}

// The browser hands the cloud sign-in's answer to the app as a link; it reaches the sign-in
// that waits for it and nothing else (no alert, no lesson), also when nobody waits.
TEST_F(IncomingLinks, TheCloudSignInAnswerGoesToTheWaitingSignIn) {
    // No sign-in has been started yet, so this answer has nobody to go to and must pass without an
    // alert.
    links->openArgument(QStringLiteral("zto-veltrane-cloud://sign-in?state=late"));
    settle();
    EXPECT_FALSE(links->lessonImportError());

    // The function handed in returns true without opening anything, so no browser is started.
    WebAuthenticationSession web([](const QUrl&) { return true; });
    std::optional<QUrl> answer;
    QObject::connect(&web, &WebAuthenticationSession::finished,
                     [&](const WebAuthenticationSession::Outcome& o) { answer = o.callback; });
    // The sign-in has to be waiting before its answer is opened; the second argument is the scheme
    // the answer comes back under.
    ASSERT_TRUE(web.start(QUrl(QStringLiteral("https://appleid.apple.com/auth/authorize")), QStringLiteral("zto-veltrane-cloud")));
    links->openArgument(QStringLiteral("zto-veltrane-cloud://sign-in?state=abc"));
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=abc")));
    EXPECT_FALSE(links->lessonImportError());
    EXPECT_FALSE(links->hasIncomingLesson());
}

TEST_F(IncomingLinks, PairingWaitsForConfirmationAndShowsWhatWillBeTrusted) {
    const QString link = pairLink(common::base64::encodeURL(pairingJson()));
    links->openArgument(link);
    ASSERT_TRUE(links->confirmsTeacherPairing());
    EXPECT_TRUE(links->pairingMessage().contains(QStringLiteral("https://studio-mac.local:8443")));
    EXPECT_TRUE(links->pairingMessage().contains(pin));
    EXPECT_FALSE(links->pairingMessage().contains(QStringLiteral("replaces")));

    // Dismissed another way: the record stays until an action or the next link.
    links->setConfirmsTeacherPairing(false);
    // Hiding the question and giving up the record are separate steps: setting the flag to false
    // keeps the record, cancelPairing drops it.
    EXPECT_TRUE(links->pendingTeacherPairing());
    links->cancelPairing();
    EXPECT_FALSE(links->pendingTeacherPairing());
    EXPECT_TRUE(paired.empty());

    // The callback reads this at the time of asking, so the second message gets the sentence about
    // replacing that the first one lacked.
    alreadyPaired = true;
    links->openArgument(link);
    EXPECT_TRUE(links->pairingMessage().contains(
        QStringLiteral("This replaces the teacher computer this device is connected to now.")));
    links->connectPairing();
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].endpoint, QStringLiteral("https://studio-mac.local:8443"));
    EXPECT_FALSE(links->pendingTeacherPairing());
    EXPECT_FALSE(links->confirmsTeacherPairing());
}

TEST_F(IncomingLinks, AReceivedLessonClosesTheToolSheetAndReplacesAnEarlierLesson) {
    session->setPresentedTool(ZaveTool::mixer);
    links->openArgument(sampleLesson(QStringLiteral("First")).link());
    // Checked before settle: the tool sheet is gone by the time openArgument returns, ahead of the
    // wait for the lesson itself.
    EXPECT_FALSE(session->presentedTool());
    settle();
    ASSERT_TRUE(links->hasIncomingLesson());

    // The sheet closes, then opens again with the second lesson.
    std::vector<bool> shown;
    // Notes hasIncomingLesson at each change signal. Swapping the lesson in an open sheet would
    // give just true, and a needless extra signal would make the list longer; both fail against
    // the expected false, true.
    QObject::connect(links.get(), &ZaveIncomingLinks::incomingLessonChanged,
                     [&] { shown.push_back(links->hasIncomingLesson()); });
    links->openArgument(sampleLesson(QStringLiteral("Second")).link());
    settle();
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(links->lessonTitle(), QStringLiteral("Second"));

    // A failed read leaves the open sheet alone.
    links->openArgument(QStringLiteral("zto-veltrane://lesson#garbage"));
    settle();
    EXPECT_EQ(links->lessonTitle(), QStringLiteral("Second"));
    EXPECT_EQ(links->lessonImportError(), ZaveIncomingLinks::invalidLessonText);
}

} // namespace

namespace {

QString strumCode(const QByteArray& document) {
    return QString::fromLatin1(document.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ZaveStrumPattern campfire() {
    ZaveStrumPattern p = ZaveStrumPattern::makeDefault();
    p.title = QStringLiteral("Campfire");
    return p;
}

// Opens one pattern in four ways and then tries four inputs that must be refused, all in one
// session, so the library grows across the rows.
TEST_F(IncomingLinks, StrumCodesOpenFromLinksFilesAndPastesAndARefusedOneChangesNothing) {
    const QByteArray document = campfire().exportData();
    const QString strumFile = writeOutside(QStringLiteral("campfire.json"), document);
    QByteArray broken = document;
    // Renames one key and keeps the rest, so the document is still valid JSON and the refusal is
    // about a missing field, not about an unreadable code.
    broken.replace("\"current\"", "\"currant\"");
    const QString brokenFile = writeOutside(QStringLiteral("broken.json"), broken);

    // Each row holds a function because the inputs enter by three different methods: openArgument,
    // openUrl and pasteText. The pasted code has a space before it and a newline after it, which
    // must not stop it from being read.
    const struct {
        const char* name;
        std::function<void()> open;
        QString refusal; // empty: the strum reaches the library
    } rows[] = {
        {"link in the app's scheme", [&] { links->openArgument(QStringLiteral("zto-veltrane://strum?strum=") + strumCode(document)); }, {}},
        {"web link", [&] { links->openUrl(QUrl(QStringLiteral("https://example.org/s?strum=") + strumCode(document))); }, {}},
        {"file", [&] { links->openArgument(strumFile); }, {}},
        {"paste", [&] { links->pasteText(QStringLiteral(" ") + strumCode(document) + QStringLiteral("\n")); }, {}},
        {"link without a code", [&] { links->openArgument(QStringLiteral("zto-veltrane://strum?strum=")); },
         QStringLiteral("No valid strum code found")},
        {"link with a damaged code", [&] { links->openArgument(QStringLiteral("zto-veltrane://strum?strum=") + strumCode(broken)); },
         QStringLiteral("Missing strum fields")},
        {"file with missing fields", [&] { links->openArgument(brokenFile); }, QStringLiteral("Missing strum fields")},
        {"pasted prose", [&] { links->pasteText(QStringLiteral("down down up")); }, QStringLiteral("No valid strum code found")},
    };
    // Strums accepted so far, over all rows. The same pattern comes in four times and counts four
    // times: equal strums are not merged, so the library holds 1, 2, 3 and 4 after the good rows
    // and stays at 4 through the refusals.
    size_t added = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t assets = session->assets().size();
        const size_t imports = session->imports().size();
        row.open();
        if (row.refusal.isEmpty()) {
            ++added;
            // Waits for the importing flag as well as for the new entry, so that the import has
            // finished before the assets are counted.
            waitFor([&] { return session->strumLibrary().size() == added && !session->isImportingRhythm(); });
            EXPECT_EQ(session->strumLibrary().back().title, QStringLiteral("Campfire"));
            EXPECT_EQ(session->assets().size(), assets + 1) << "the original is kept";
            EXPECT_TRUE(links->strumImportError().isEmpty());
        } else {
            settle();
            EXPECT_EQ(links->strumImportError(), row.refusal);
            EXPECT_EQ(session->strumLibrary().size(), added);
            EXPECT_EQ(session->assets().size(), assets) << "a refused code keeps nothing";
            EXPECT_EQ(session->imports().size(), imports);
            links->dismissStrumImportError();
            EXPECT_TRUE(links->strumImportError().isEmpty());
        }
        EXPECT_FALSE(links->lessonImportError()) << "a strum is never read as a lesson";
        EXPECT_FALSE(links->hasIncomingLesson());
    }
}

} // namespace
