// The account and wrap-up processing screen and the studio membership screen against the fake
// cloud service, driven by objectName as a teacher would: the processing choice and consent,
// sign-in, sign-out, deletion with its question, the status line, studio membership as owner,
// member and newcomer; every control reachable by Tab; screenshots in every theme at the
// standard and the largest text size.

#include "Cloud/CloudTestSupport.h"
#include "support/QmlTestSupport.h"
#include "support/DrawnText.h"
#include "support/ScreenTest.h"

#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Cloud/screens/TeacherStudioModel.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is kept by the linker only if something refers to it. Without
// these two lines the imports in show() would not find their modules.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_CloudScreensPlugin)

using namespace cloudtest;
using Theme = ZaveConsoleTheme;

namespace {

using testsupport::findPopup;
using testsupport::findShown;

// Puts the account view in a real window on top of the cloud fixture. A test first arranges
// settings, keychain and fake service, then calls show(), because the client loads its session
// there. After that it acts through press() and type(), and calls settleAccount() or
// settleStudio() after a step that starts a request.
class AccountScreen : public testsupport::ScreenTest<CloudTest> {
protected:
    AccountScreen() {
        LessonOfflineModelStore::Options options;
        // Rooted in this test's own temporary directory, so the result does not depend on a model
        // installed on the machine.
        options.root = speechDir.path() + QStringLiteral("/model");
        speech = std::make_unique<LessonOfflineModelStore>(options);
    }
    // The view goes before the cloud and the model store it shows.
    ~AccountScreen() override { scene.reset(); }

    void show(QSize size = QSize(560, 1500), std::optional<TeacherCloudConfiguration> c = std::nullopt) {
        // This destroys the client of an earlier show(), so a test that shows twice resets the
        // scene first and the old view goes while its client still exists. The new client has
        // finished loading before the view is made.
        cloud = client(c);
        // With the app's appearance binder, which dresses the platform controls in the theme.
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Style\n"
                           "Item { ZaveNativeAppearanceBinder { theme: ZaveAppearance.selectedTheme } }"),
            size);
        QQmlComponent component(&scene->engine());
        component.setData("import Veltrane.CloudScreens\nTeacherAccountView {}", QUrl());
        // Both objects are set as the view is created, so its bindings find them from the first
        // evaluation on.
        view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("cloud"), QVariant::fromValue<QObject*>(cloud.get())},
             {QStringLiteral("speechStore"), QVariant::fromValue<QObject*>(speech.get())}}));
        ASSERT_TRUE(view) << component.errorString().toStdString();
        // The view needs two parents: the visual one puts it in the window, the QObject one below
        // owns it. With the first alone nobody would delete it.
        view->setParentItem(scene->root());
        view->setParent(scene->root()); // gone with the scene
        view->setSize(QSizeF(size));
        scene->settle();
    }

    QQuickItem* shown(const QString& name) { return findShown(scene->root(), name); }
    bool shows(const QString& name) { return shown(name) != nullptr; }
    void press(const QString& name, QQuickItem* under = nullptr) {
        QQuickItem* item = under ? findShown(under, name) : shown(name);
        // A fatal assertion leaves only the function it stands in. When the item is missing the
        // press is skipped and the failure recorded, but the calling test goes on.
        ASSERT_TRUE(item) << name.toStdString();
        // The click is aimed at where the item is, so the scroll has to settle first; the second
        // settle lets the screen react before the test reads it.
        testsupport::scrollIntoView(item);
        scene->settle();
        testsupport::click(scene->window(), item);
        scene->settle();
    }
    // Replaces the field's text as typed.
    void type(const QString& field, const QString& text) {
        // The click gives the field the focus that the key events below depend on.
        press(field);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Delete);
        // Each character is sent as one Latin-1 key click, so the text must stay within Latin-1.
        // An empty text just clears the field.
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    QString text(const QString& name) {
        QQuickItem* item = shown(name);
        // An item that is not shown and one with no text both give an empty string; shows() tells
        // them apart.
        return item ? item->property("text").toString() : QString();
    }
    bool dialogOpen(const QString& name) {
        QObject* dialog = findPopup(scene->root(), name);
        // A dialog can be found while it is closed, so being found is not enough: its visible
        // property decides.
        return dialog && dialog->property("visible").toBool();
    }
    void pressInDialog(const QString& dialog, const QString& button) {
        QObject* popup = findPopup(scene->root(), dialog);
        ASSERT_TRUE(popup) << dialog.toStdString();
        // An open popup is drawn in the window's overlay and not under the item that declares it,
        // so the button is searched from the popup's content item.
        auto* content = popup->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(content);
        QQuickItem* item = findShown(content, button);
        ASSERT_TRUE(item) << button.toStdString();
        testsupport::click(scene->window(), item);
        scene->settle();
    }
    // Waits for the screen's operation to end (the client's busy flag, or the studio's).
    void settleAccount() {
        // Only waits, and does not move the virtual clock as run() does. A test in which the
        // browser never answers has to advance the clock or cancel, or this wait fails.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !cloud->busy(); }));
        scene->settle();
    }
    void settleStudio() {
        // Watches the mark on the screen, not the model, so it also fails when the work ends but
        // the mark stays.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !shows(QStringLiteral("studio.working")); }));
        scene->settle();
    }
    // Tells a key that was never stored from one stored empty. The difference matters for the
    // consent, which becomes an empty string when it is withdrawn.
    QString setting(const QString& key) { return environment.settings().text(key).value_or(QStringLiteral("<none>")); }

    // Members go in reverse order: client, model store, then the directory the store is rooted in.
    // The scene belongs to the base class and would outlive all of them, which is why the
    // destructor resets it by hand.
    QTemporaryDir speechDir;
    std::unique_ptr<LessonOfflineModelStore> speech;
    std::unique_ptr<TeacherCloud> cloud;
    // Owned by the scene's root item, so it is valid only from show() until that scene is reset.
    QQuickItem* view = nullptr;
};

} // namespace

TEST_F(AccountScreen, choosesWhereWrapUpsAreMadeAndKeepsTheConsentApart) {
    // The fixture's constructor gives the consent for all tests; this one needs to start without
    // it.
    environment.settings().remove(TeacherCloud::consentKey);
    show();
    QQuickItem* picker = shown(QStringLiteral("teacher.processingMode"));
    ASSERT_TRUE(picker);
    // With no mode stored, the first segment, processing on the paired computer, is the choice.
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("account.processingCaption")), QStringLiteral("Uses your paired computer and its local model."));
    EXPECT_FALSE(shows(QStringLiteral("teacher.cloudConsent")));

    press(QStringLiteral("segment.1"), picker);
    EXPECT_EQ(setting(TeacherCloud::processingModeKey), QStringLiteral("cloud"));
    EXPECT_TRUE(text(QStringLiteral("account.processingCaption")).startsWith(QStringLiteral("Transcription stays on this device.")));
    ASSERT_TRUE(shows(QStringLiteral("teacher.cloudConsent")));
    EXPECT_FALSE(shown(QStringLiteral("teacher.cloudConsent"))->property("checked").toBool());
    EXPECT_TRUE(shows(QStringLiteral("account.consentCaption")));

    press(QStringLiteral("teacher.cloudConsent"));
    // Consent is stored as one particular text and not as a yes or no, so another stored text does
    // not count as consent.
    EXPECT_EQ(setting(TeacherCloud::consentKey), TeacherCloud::consentValue);
    press(QStringLiteral("segment.0"), picker);
    EXPECT_EQ(setting(TeacherCloud::processingModeKey), QStringLiteral("local"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.cloudConsent")));
    // Going back to local processing hides the box but leaves the consent as it was, so the box is
    // ticked again when the cloud is chosen next.
    EXPECT_EQ(setting(TeacherCloud::consentKey), TeacherCloud::consentValue);
    press(QStringLiteral("segment.1"), picker);
    EXPECT_TRUE(shown(QStringLiteral("teacher.cloudConsent"))->property("checked").toBool());
    press(QStringLiteral("teacher.cloudConsent"));
    // Unticking writes an empty text and does not remove the key; a removed key would read as the
    // none marker from setting().
    EXPECT_EQ(setting(TeacherCloud::consentKey), QString());
}

// The processing choice not taken, read as drawn in every look against what is behind it: at
// least 4.5:1 (on Walnut its dark ink stood on the dark panel at 1.13:1).
TEST_F(AccountScreen, theProcessingChoiceNotTakenReadsOnItsPanelInEveryLook) {
    show(QSize(560, 900));
    // Makes sure the first segment is the chosen one, since the second is judged below as the one
    // not taken.
    ASSERT_EQ(shown(QStringLiteral("teacher.processingMode"))->property("currentIndex").toInt(), 0);
    // An assertion that fails inside the lambda ends that look only. The count at the end shows
    // that all 8 looks got as far as the contrast check.
    int judged = 0;
    styletest::inEveryLook(*scene, [&](Theme theme, ZaveTextSize size) {
        const QString look = styletest::lookName(QStringLiteral("account-processing"), theme, size);
        scene->screenshot(QStringLiteral("CloudScreens"), look);
        const QImage shot = scene->grab();
        // Looked up again in each look, so no item from before the change of theme or size is
        // used.
        QQuickItem* segment = findShown(shown(QStringLiteral("teacher.processingMode")), QStringLiteral("segment.1"));
        ASSERT_NE(segment, nullptr) << look.toStdString();
        std::vector<QQuickItem*> texts;
        testsupport::drawntext::collect(segment, texts);
        // Exactly one text is expected, so the title measured below cannot be confused with
        // another label in the segment.
        ASSERT_EQ(texts.size(), 1u) << look.toStdString();
        QQuickItem* title = texts.front();
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("Cloud AI"));
        const QColor ink = title->property("color").value<QColor>();
        // The picture is in device pixels, the items in logical ones. If a window 560 wide gives a
        // picture 1120 wide, the ratio is 2, and a title at (100, 40) is looked for at (200, 80).
        const double ratio = shot.width() / double(scene->window().width());
        const QRectF lines = title->mapRectToScene(testsupport::drawntext::contentBox(title));
        // Rounding goes outward to whole pixels, so the box still covers the whole title. The ink
        // is passed along so that the title's own pixels can be told from the panel behind.
        const QColor behind = testsupport::drawntext::backgroundBehind(
            shot, QRectF(lines.topLeft() * ratio, lines.size() * ratio).toAlignedRect(), ink);
        EXPECT_GE(testsupport::contrastRatio(ink, behind), 4.5)
            << look.toStdString() << ": " << ink.name().toStdString() << " on " << behind.name().toStdString();
        ++judged;
    });
    EXPECT_EQ(judged, 8);
}

TEST_F(AccountScreen, theConsentCaptionPointsAtAPrivacyPolicyOnlyWhereItsLinkShows) {
    // The consent caption belongs to the cloud choice, so the mode is stored before the view is
    // made.
    environment.settings().setText(TeacherCloud::processingModeKey, QStringLiteral("cloud"));
    const QString held = QStringLiteral(
        "Cloud deliveries are held privately for up to 7 days, then removed. Saved notes and diagrams remain on your device.");
    show();
    EXPECT_EQ(text(QStringLiteral("account.consentCaption")), held + QStringLiteral(" Review the privacy policy before enabling."));
    ASSERT_TRUE(shows(QStringLiteral("account.cloudPrivacy")));
    EXPECT_EQ(shown(QStringLiteral("account.cloudPrivacy"))->property("address").toString(), configuration().privacyURL);

    // The old view has to go before show() replaces the client it is bound to.
    scene.reset();
    TeacherCloudConfiguration none = configuration();
    // An empty address is how a build without a privacy policy looks: the caption loses its last
    // sentence and both links disappear.
    none.privacyURL.clear();
    show(QSize(560, 1500), none);
    EXPECT_EQ(text(QStringLiteral("account.consentCaption")), held);
    EXPECT_FALSE(shows(QStringLiteral("account.cloudPrivacy")));
    EXPECT_FALSE(shows(QStringLiteral("account.privacy")));
}

TEST_F(AccountScreen, anUnknownModeOrConsentShowsNeitherChoice) {
    environment.settings().setText(TeacherCloud::processingModeKey, QStringLiteral("paired"));
    environment.settings().setText(TeacherCloud::consentKey, QStringLiteral("text-only-openai-v0"));
    show();
    // A stored mode that is neither local nor cloud selects no segment and is not taken for the
    // default. The caption reads as it does for the cloud, yet the consent box stays hidden until
    // the cloud is really chosen.
    EXPECT_EQ(shown(QStringLiteral("teacher.processingMode"))->property("currentIndex").toInt(), -1);
    EXPECT_TRUE(text(QStringLiteral("account.processingCaption")).startsWith(QStringLiteral("Transcription stays")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.cloudConsent")));
    press(QStringLiteral("segment.1"), shown(QStringLiteral("teacher.processingMode")));
    // A consent text is stored, but not the current one, so the box starts unticked; ticking it
    // replaces the old text.
    EXPECT_FALSE(shown(QStringLiteral("teacher.cloudConsent"))->property("checked").toBool());
    press(QStringLiteral("teacher.cloudConsent"));
    EXPECT_EQ(setting(TeacherCloud::consentKey), TeacherCloud::consentValue);
}

TEST_F(AccountScreen, signsInSignsOutAndDeletesTheAccount) {
    show();
    EXPECT_TRUE(shows(QStringLiteral("cloud.signIn")));
    EXPECT_FALSE(shows(QStringLiteral("cloud.signOut")));
    EXPECT_FALSE(shows(QStringLiteral("account.deletion")));
    EXPECT_FALSE(shows(QStringLiteral("cloud.status")));
    shootEveryTheme(QStringLiteral("account-signed-out"));

    press(QStringLiteral("cloud.signIn"));
    // The fixture's browser approves the sign-in and follows the callback link by itself, so
    // waiting is all that is left to do.
    settleAccount();
    ASSERT_TRUE(cloud->signedIn());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(shows(QStringLiteral("cloud.signIn")));
    EXPECT_TRUE(shows(QStringLiteral("cloud.signOut")));
    EXPECT_TRUE(shows(QStringLiteral("cloud.deleteAccount")));
    shootEveryTheme(QStringLiteral("account-signed-in"));

    press(QStringLiteral("cloud.signOut"));
    settleAccount();
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_TRUE(shows(QStringLiteral("cloud.signIn")));
    EXPECT_FALSE(shows(QStringLiteral("account.deletion")));

    press(QStringLiteral("cloud.signIn"));
    settleAccount();
    ASSERT_TRUE(cloud->signedIn());
    // Cancelling the question sends nothing.
    fake.log.clear();
    press(QStringLiteral("cloud.deleteAccount"));
    ASSERT_TRUE(dialogOpen(QStringLiteral("cloud.deleteDialog")));
    shootEveryTheme(QStringLiteral("account-delete-question"));
    pressInDialog(QStringLiteral("cloud.deleteDialog"), QStringLiteral("cloud.deleteCancel"));
    EXPECT_FALSE(dialogOpen(QStringLiteral("cloud.deleteDialog")));
    // The log was cleared once signed in, so even one request sent by opening or cancelling the
    // question would show here.
    EXPECT_TRUE(fake.log.empty());

    // Not confirmed by the service: still signed in, and told so.
    fake.overrides[QStringLiteral("DELETE /account")] = {HttpReply::of(200, R"({"deleted":false})"), 1};
    press(QStringLiteral("cloud.deleteAccount"));
    pressInDialog(QStringLiteral("cloud.deleteDialog"), QStringLiteral("cloud.deleteConfirm"));
    // The status was 200, but the body says the account was not deleted, and the body decides. The
    // override serves one request, so the second attempt below gets the fake's real answer.
    settleAccount();
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Cloud deletion was not confirmed"));
    EXPECT_TRUE(shows(QStringLiteral("cloud.deleteAccount")));
    shootEveryTheme(QStringLiteral("account-status"));

    press(QStringLiteral("cloud.deleteAccount"));
    pressInDialog(QStringLiteral("cloud.deleteDialog"), QStringLiteral("cloud.deleteConfirm"));
    settleAccount();
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(shows(QStringLiteral("cloud.status")));
    EXPECT_FALSE(shows(QStringLiteral("account.deletion")));
    EXPECT_TRUE(shows(QStringLiteral("cloud.signIn")));
    // Checks the service's side too: the screen would look the same after a plain sign-out.
    EXPECT_EQ(fake.accounts.count(account), 0u);
}

TEST_F(AccountScreen, aFailureShowsInTheStatusLineUntilTheNextOperation) {
    show();
    // The detail in the reply's body is what the teacher reads, not the status code.
    fake.overrides[QStringLiteral("POST /auth/apple/web/start")] = {HttpReply::of(503, R"({"detail":"Sign-in is down."})"), 1};
    press(QStringLiteral("cloud.signIn"));
    settleAccount();
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Sign-in is down."));
    EXPECT_TRUE(shown(QStringLiteral("cloud.signIn"))->isEnabled());

    // The next press clears the line at once and the button waits for the sign-in to end.
    inBrowser = {};
    press(QStringLiteral("cloud.signIn"));
    EXPECT_FALSE(shows(QStringLiteral("cloud.status")));
    // The sign-in must already be waiting when the clock is moved. Time advanced earlier would
    // pass before its wait began, and the sign-in would then never run out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloud->signInWaiting(); }));
    environment.clock().advance(std::chrono::minutes(10)); // the browser never answers
    settleAccount();
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Apple sign-in did not finish"));
    EXPECT_TRUE(shown(QStringLiteral("cloud.signIn"))->isEnabled());

    // Without a service configured, the build says so.
    TeacherCloudConfiguration none = configuration();
    none.baseURL.clear();
    auto unconfigured = client(none);
    // Swaps the client under the view that is already shown, so its bindings have to follow the
    // new one.
    view->setProperty("cloud", QVariant::fromValue<QObject*>(unconfigured.get()));
    scene->settle();
    press(QStringLiteral("cloud.signIn"));
    // settleAccount() watches the fixture's own client, which is idle here, so this wait looks at
    // the other one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !unconfigured->busy(); }));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Cloud connection is not configured in this build"));
    // The unconfigured client is a local and ends with this function, before the scene does, so
    // the view is handed back the fixture's client.
    view->setProperty("cloud", QVariant::fromValue<QObject*>(cloud.get()));
}

TEST_F(AccountScreen, aSignInLeftInTheBrowserIsCancelledOrStartedAgain) {
    show();
    // Kept so that the last sign-in can be answered; the next line empties the handler, after
    // which the page still opens but nobody replies.
    const auto answersThePage = inBrowser;
    inBrowser = {}; // the browser tab is left open and never answers
    press(QStringLiteral("cloud.signIn"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloud->signInWaiting(); }));
    scene->settle();
    press(QStringLiteral("cloud.cancelSignIn"));
    settleAccount();
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Apple sign-in was cancelled"));
    EXPECT_FALSE(shows(QStringLiteral("cloud.cancelSignIn")));
    EXPECT_FALSE(cloud->signedIn());

    // Left waiting again, a second press starts a new sign-in in its place, which completes.
    press(QStringLiteral("cloud.signIn"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cloud->signInWaiting(); }));
    scene->settle();
    // One page for the cancelled sign-in and one for the sign-in now waiting; the press below has
    // to open a third, not reuse the second.
    EXPECT_EQ(opened.size(), 2u);
    inBrowser = answersThePage;
    press(QStringLiteral("cloud.signIn"));
    settleAccount();
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_TRUE(cloud->signedIn());
    EXPECT_TRUE(shows(QStringLiteral("cloud.signOut")));
    EXPECT_FALSE(shows(QStringLiteral("cloud.status"))) << "the replaced sign-in ends without a word";
}

TEST_F(AccountScreen, withoutASecretServiceSignInSaysTheSessionIsNotKept) {
    // Without a keychain the sign-in still succeeds and the client holds the session, but the
    // status line has to say that it was not saved.
    keychain.available = false;
    show();
    press(QStringLiteral("cloud.signIn"));
    settleAccount();
    EXPECT_TRUE(cloud->signedIn());
    EXPECT_EQ(text(QStringLiteral("cloud.status")), QStringLiteral("Cloud sign-in could not be saved securely"));
}

TEST_F(AccountScreen, anOwnerInvitesCancelsAndRemovesTeachers) {
    storeSession(fake.issueSession(account));
    const QUuid other = testsupport::uuid(8);
    // Studios are keyed by their owner, who is listed among the members as well. That is why the
    // owner has to be checked for having no remove button.
    fake.studios[account].members = {account, other};
    fake.studios[account].invitations[QStringLiteral("invite-old")] = {QStringLiteral("Kim"), QStringLiteral("OLD1")};
    show();
    press(QStringLiteral("studio.open"));
    settleStudio();
    EXPECT_TRUE(shows(QStringLiteral("studio.teachers")));
    const QString otherID = other.toString(QUuid::WithoutBraces);
    EXPECT_TRUE(shows(QStringLiteral("studio.remove.") + otherID));
    EXPECT_FALSE(shows(QStringLiteral("studio.remove.") + account.toString(QUuid::WithoutBraces)));
    EXPECT_TRUE(shows(QStringLiteral("studio.cancel.invite-old")));

    // A name of spaces cannot be invited; one with spaces around it is sent as typed.
    type(QStringLiteral("studio.teacherName"), QStringLiteral("   "));
    EXPECT_FALSE(shown(QStringLiteral("studio.createInvitation"))->isEnabled());
    type(QStringLiteral("studio.teacherName"), QStringLiteral("Sam "));
    press(QStringLiteral("studio.createInvitation"));
    settleStudio();
    // Found by path and not as the last log entry, so a request the screen sends afterwards does
    // not matter.
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio/invitations")).back().json().value("label").toString(),
              QStringLiteral("Sam "));
    // The name is cleared only because the invitation was made; a refused code in the join form
    // stays for correction.
    EXPECT_EQ(text(QStringLiteral("studio.teacherName")), QString());
    EXPECT_FALSE(text(QStringLiteral("studio.invitationCode")).isEmpty());
    EXPECT_EQ(text(QStringLiteral("studio.invitationFootnote")),
              QStringLiteral("One teacher can use this code within 7 days. They enter it in Studio membership."));
    shootEveryTheme(QStringLiteral("studio-owner"));

    press(QStringLiteral("studio.cancel.invite-old"));
    settleStudio();
    EXPECT_FALSE(shows(QStringLiteral("studio.cancel.invite-old")));
    EXPECT_TRUE(shows(QStringLiteral("studio.invitationCode"))); // the last code stays

    // Removing asks first; dismissing sends nothing.
    fake.log.clear();
    press(QStringLiteral("studio.remove.") + otherID);
    ASSERT_TRUE(dialogOpen(QStringLiteral("studio.removeDialog")));
    pressInDialog(QStringLiteral("studio.removeDialog"), QStringLiteral("studio.removeCancel"));
    EXPECT_TRUE(fake.log.empty());
    press(QStringLiteral("studio.remove.") + otherID);
    pressInDialog(QStringLiteral("studio.removeDialog"), QStringLiteral("studio.removeConfirm"));
    settleStudio();
    EXPECT_FALSE(shows(QStringLiteral("studio.remove.") + otherID));
    // The log was cleared and dismissing sent nothing, so the first entry belongs to the confirmed
    // removal, whatever is loaded after it.
    EXPECT_EQ(fake.log.front().method, "DELETE");

    // A failed load keeps what is shown and says why.
    fake.overrides[QStringLiteral("GET /studio")] = {HttpReply::of(500, R"({"detail":"Studios are resting."})"), 1};
    press(QStringLiteral("studio.refresh"));
    settleStudio();
    EXPECT_EQ(text(QStringLiteral("studio.status")), QStringLiteral("Studios are resting."));
    EXPECT_TRUE(shows(QStringLiteral("studio.teachers")));

    press(QStringLiteral("studio.back"));
    EXPECT_TRUE(shows(QStringLiteral("cloud.signOut")));
}

TEST_F(AccountScreen, aTeacherJoinsWithACodeAndLeaves) {
    const QUuid owner = testsupport::uuid(9);
    fake.studios[owner].members = {owner};
    fake.studios[owner].invitations[QStringLiteral("invite-1")] = {QStringLiteral("Sam"), QStringLiteral("JoinMe")};
    storeSession(fake.issueSession(account));
    show();
    press(QStringLiteral("studio.open"));
    settleStudio();
    // The account belongs to no studio, so the screen offers the form for joining one.
    ASSERT_TRUE(shows(QStringLiteral("studio.join")));
    EXPECT_FALSE(shown(QStringLiteral("studio.joinButton"))->isEnabled());
    type(QStringLiteral("studio.inviteCode"), QStringLiteral(" wrong "));
    press(QStringLiteral("studio.joinButton"));
    settleStudio();
    EXPECT_EQ(text(QStringLiteral("studio.status")), QStringLiteral("This invitation code is not valid."));
    // After a refusal the field keeps what was typed, spaces included; trimming applies only to
    // what is sent.
    EXPECT_EQ(text(QStringLiteral("studio.inviteCode")), QStringLiteral(" wrong "));
    shootEveryTheme(QStringLiteral("studio-join"));

    type(QStringLiteral("studio.inviteCode"), QStringLiteral(" JoinMe "));
    press(QStringLiteral("studio.joinButton"));
    settleStudio();
    // The spaces around the code are gone, while its capitals inside are unchanged.
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio/join")).back().json().value("code").toString(), QStringLiteral("JoinMe"));
    EXPECT_FALSE(shows(QStringLiteral("studio.status")));
    ASSERT_TRUE(shows(QStringLiteral("studio.leave")));

    press(QStringLiteral("studio.leave"));
    // Leaving asks through the same dialog as removing a teacher, so both share the names of its
    // buttons.
    ASSERT_TRUE(dialogOpen(QStringLiteral("studio.removeDialog")));
    pressInDialog(QStringLiteral("studio.removeDialog"), QStringLiteral("studio.removeConfirm"));
    settleStudio();
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio/leave")).size(), 1u);
    EXPECT_TRUE(shows(QStringLiteral("studio.join")));
    EXPECT_EQ(text(QStringLiteral("studio.inviteCode")), QString()) << "the code that was used is gone";
}

// An operation that arrives while another runs is dropped, not run beside it.
TEST_F(AccountScreen, theStudioRunsOneOperationAtATime) {
    storeSession(fake.issueSession(account));
    fake.studios[account].members = {account};
    show();
    press(QStringLiteral("studio.open"));
    settleStudio();
    // The calls below go to the model itself, because press() settles the scene and could let the
    // first load finish before the second arrives.
    auto* studio = item(QStringLiteral("studio.view"))->findChild<TeacherStudioModel*>();
    ASSERT_NE(studio, nullptr);
    // Opening the screen has already loaded the studio, so the counts below are taken from this
    // starting point: one more after two overlapping calls, two more after the third.
    const std::size_t loads = fake.requestsTo(QStringLiteral("/studio")).size();
    studio->refresh();
    // Shows that the first load is still running, without which the next call would not overlap it
    // and would prove nothing.
    ASSERT_TRUE(studio->working());
    studio->refresh(); // arrives while the first runs
    settleStudio();
    EXPECT_FALSE(studio->working());
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio")).size(), loads + 1) << "the second was dropped";
    studio->refresh();
    settleStudio();
    EXPECT_EQ(fake.requestsTo(QStringLiteral("/studio")).size(), loads + 2) << "once it has ended, the next one runs";
}

TEST_F(AccountScreen, signedOutTheStudioScreenAsksForASignIn) {
    show();
    press(QStringLiteral("studio.open"));
    settleStudio();
    EXPECT_TRUE(shows(QStringLiteral("studio.signInFirst")));
    // The client's own refusal appears as the status, together with the request to sign in and
    // without the join form.
    EXPECT_EQ(text(QStringLiteral("studio.status")), QStringLiteral("Sign in to Veltrane first"));
    EXPECT_FALSE(shows(QStringLiteral("studio.join")));
    shootEveryTheme(QStringLiteral("studio-signed-out"));
}

TEST_F(AccountScreen, everyControlIsReachedByTabWithAFocusRing) {
    // The consent box exists only in cloud mode, and sign-out and deletion only with a session, so
    // both are arranged before the view is made.
    environment.settings().setText(TeacherCloud::processingModeKey, QStringLiteral("cloud"));
    storeSession(fake.issueSession(account));
    show();
    // The list holds the names of the controls Tab stopped at; one that showed no focus ring
    // carries a prefix saying so.
    const QStringList reached = testsupport::tabCycle(*scene, 80);
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
    for (const char* name : {"teacher.cloudConsent", "cloud.signOut", "studio.open", "cloud.deleteAccount",
                             "speech.download", "sheet.done"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name << " " << reached.join(", ").toStdString();

    // The signal is named as text because the view is known here only as a QQuickItem, which has
    // no done signal to point to at compile time.
    QSignalSpy done(view, SIGNAL(done()));
    press(QStringLiteral("sheet.done"));
    EXPECT_EQ(done.count(), 1);
}
