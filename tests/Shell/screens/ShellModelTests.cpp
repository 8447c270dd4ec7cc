// What the shell's views rely on below QML: the sheet's dismissal reported once, the tool
// sheet's own stack, and what the About page reads.

#include "Session/SessionAccess.h"
#include "Session/SessionFixture.h"

#include "Veltrane/Shell/screens/ToolSheetModel.h"
#include "Veltrane/Shell/screens/ZaveCreditsModel.h"
#include "Veltrane/Shell/screens/ZaveShellModel.h"

#include <QDir>

using namespace sessiontest;

namespace {

// A fixture whose session has started and loaded before the model is made. Dismissals are read
// from the session's keyboard reset token, so the tests need no hook inside the model.
class ShellModel : public SessionTest {
protected:
    // The session has to come first, because the model is built on a reference to it.
    void SetUp() override {
        startAndLoad();
        shell = std::make_unique<ZaveShellModel>(*session);
    }
    // The model refers to the session, so it goes while the session is still there.
    void TearDown() override { shell.reset(); }
    // didDismissTool releases the keyboard, so each report moves the token by one.
    quint64 dismissals() const { return session->keyboardResetToken() - tokenAtStart; }
    // Sets the mark that dismissals() subtracts: with the token at 7 here and at 8 later, it reads
    // 1. Call it after the arranging steps, or their own changes are counted too.
    void startCounting() { tokenAtStart = session->keyboardResetToken(); }

    std::unique_ptr<ZaveShellModel> shell;
    quint64 tokenAtStart = 0;
};

TEST_F(ShellModel, ASheetThatGoesAwayIsReportedOnceWhateverClosedIt) {
    const struct {
        const char* name;
        std::function<void(ZaveSession&)> change;
        quint64 dismissals;
    } rows[] = {
        {"closed by its button", [](ZaveSession& s) { s.setPresentedTool(std::nullopt); }, 1},
        {"replaced by another tool", [](ZaveSession& s) { s.setPresentedTool(ZaveTool::about); }, 1},
        {"the same tool again", [](ZaveSession& s) { s.setPresentedTool(ZaveTool::mixer); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins with the mixer up, whatever the row before left. For the third row this
        // step itself replaces About, which counts as a dismissal, so the mark is taken only
        // afterwards.
        session->setPresentedTool(ZaveTool::mixer);
        startCounting();
        row.change(*session);
        EXPECT_EQ(dismissals(), row.dismissals);
    }
    // The last row leaves the mixer up. This call takes it down outside the count, so that the
    // second one below clears a tool that is already gone.
    session->setPresentedTool(std::nullopt);
    startCounting();
    session->setPresentedTool(std::nullopt);
    EXPECT_EQ(dismissals(), 0u) << "no sheet was up";
}

TEST_F(ShellModel, TheStoragePageShowsUntilLoadedAndWhileRecoveryIsRequired) {
    EXPECT_FALSE(shell->showsStoragePage());
    // A second session on the same store that is not loaded here, so both states of the page can
    // be seen side by side.
    ZaveSession fresh(*store, silentEngines(), clock);
    ZaveShellModel before(fresh);
    EXPECT_TRUE(before.showsStoragePage()) << "before the start-up load";

    // A recovery that fails after the load takes the window back to the storage page.
    int moves = 0;
    // The signal is counted beside the value, so a change made silently fails as well as one
    // announced twice. One move goes to the storage page and a second comes back.
    QObject::connect(shell.get(), &ZaveShellModel::showsStoragePageChanged, [&] { ++moves; });
    ZaveSessionAccess::requireRecovery(*session);
    EXPECT_TRUE(shell->showsStoragePage());
    EXPECT_EQ(moves, 1);
    ZaveSessionAccess::setStorageState(*session, StorageState::saved);
    EXPECT_FALSE(shell->showsStoragePage());
    EXPECT_EQ(moves, 2);
}

// Names are matched by their exact raw value. "myMusic" is the enumerator's spelling and "Tune"
// has a capital that the raw "tune" lacks. Comparing the whole core catches side effects beyond
// the destination.
TEST_F(ShellModel, NamesThatAreNoToolOrDestinationDoNothing) {
    const VTSessionCore core = session->core();
    shell->navigate(QStringLiteral("myMusic"));
    shell->presentTool(QStringLiteral("Tune"));
    shell->prepareTool(QString());
    EXPECT_EQ(session->core(), core);
    EXPECT_FALSE(session->presentedTool());
    // The same call with the right spelling works, so the refusals above came from the names and
    // not from a model that ignores calls.
    shell->navigate(QStringLiteral("My Music"));
    EXPECT_EQ(session->core().destination, VTDestination::myMusic);
}

class ToolSheetNavigation : public ShellModel {
protected:
    // The base set-up makes the shell that the sheet is given. The sheet's root and the session's
    // presented tool are both set to All Tools, so that the two agree as they would in use.
    void SetUp() override {
        ShellModel::SetUp();
        sheet.setShell(shell.get());
        sheet.setTool(QStringLiteral("allTools"));
        session->setPresentedTool(ZaveTool::allTools);
    }
    ToolSheetModel sheet;
};

TEST_F(ToolSheetNavigation, AToolWithoutAWindowIsPreparedAndPushed) {
    VTSessionCore core = session->core();
    // Two held notes serve as evidence: preparing a tool lets them go, so an empty list afterwards
    // shows that the preparation ran.
    core.keyboard.heldNotes = {60, 64};
    session->setCore(core);
    sheet.navigate(QStringLiteral("lenses"));
    EXPECT_TRUE(session->core().keyboard.heldNotes.empty()) << "prepared: the held notes are let go";
    EXPECT_EQ(sheet.path(), QStringList{QStringLiteral("lenses")});
    EXPECT_EQ(sheet.currentTool(), QStringLiteral("lenses"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::allTools) << "the sheet stays";

    // Only the top is compared: the top again does nothing, a deeper one is pushed again.
    const quint64 token = session->keyboardResetToken();
    sheet.navigate(QStringLiteral("lenses"));
    EXPECT_EQ(session->keyboardResetToken(), token) << "not prepared again";
    sheet.navigate(QStringLiteral("keyboard"));
    sheet.navigate(QStringLiteral("lenses"));
    // screens() is the root followed by the pushed path, while path() leaves the root out. Going
    // back from here drops the last "lenses" only, and the keyboard is on top.
    EXPECT_EQ(sheet.screens(), (QStringList{"allTools", "lenses", "keyboard", "lenses"}));

    sheet.back();
    EXPECT_EQ(sheet.currentTool(), QStringLiteral("keyboard"));
}

TEST_F(ToolSheetNavigation, AToolWithAWindowOpensThroughTheSession) {
    for (const char* tool : {"tune", "recorder", "mixer", "tempo"}) {
        SCOPED_TRACE(tool);
        // The round before replaced All Tools with its own tool, so it is put up again. The
        // sheet's path has to stay empty throughout, since these tools are not pushed.
        session->setPresentedTool(ZaveTool::allTools);
        sheet.navigate(QString::fromUtf8(tool));
        EXPECT_TRUE(sheet.path().isEmpty());
        // No window opener on this machine: the sheet is replaced by the tool's.
        EXPECT_EQ(session->presentedTool(), zavetools::fromRawValue(QString::fromUtf8(tool)));
    }
}

TEST_F(ToolSheetNavigation, TheRootToolAgainDoesNothing) {
    // Taken before the root is changed, so setTool() may not move the token either. With an empty
    // path the root is the top, and going to the top does nothing.
    const quint64 token = session->keyboardResetToken();
    sheet.setTool(QStringLiteral("lenses"));
    sheet.navigate(QStringLiteral("lenses"));
    EXPECT_TRUE(sheet.path().isEmpty());
    EXPECT_EQ(session->keyboardResetToken(), token);
}

// ---- About ----

TEST(Credits, TheVersionLineLeavesAMissingValueEmpty) {
    EXPECT_EQ(ZaveCreditsModel::versionLine(QStringLiteral("1.4"), QStringLiteral("212")), QStringLiteral("Version 1.4 (212)"));
    // The fixed spaces and brackets stay when a value is missing, hence the two spaces before the
    // empty brackets.
    EXPECT_EQ(ZaveCreditsModel::versionLine(std::nullopt, std::nullopt), QStringLiteral("Version  ()"));
    EXPECT_EQ(ZaveCreditsModel::versionLine(QStringLiteral("1.4"), std::nullopt), QStringLiteral("Version 1.4 ()"));
}

TEST(Credits, ALicenceThatCannotBeReadAsTextHasNoPanel) {
    QTemporaryDir dir;
    // ASSERT_TRUE returns from the function it stands in, so a file that fails to open ends this
    // lambda and not the test.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.path() + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The first file has non-ASCII bytes that are valid UTF-8 and must come back unchanged. The
    // second has 0xFF and 0xFE, which cannot occur in UTF-8, so its panel is left out and the
    // others remain.
    write("fonts-inter.txt", "Copyright Inter \xE2\x80\x94 OFL");
    write("fonts-vollkorn.txt", "Vollkorn \xFF\xFE not UTF-8");
    write("fonts-liberation2.txt", "Liberation");
    const QVariantList licences = ZaveCreditsModel::licences(dir.path());
    QStringList titles;
    for (const auto& l : licences)
        titles.append(l.toMap().value(QStringLiteral("title")).toString());
    EXPECT_EQ(titles, (QStringList{"Inter license", "Liberation Sans license"}));
    EXPECT_EQ(licences.front().toMap().value(QStringLiteral("text")).toString(),
              QString::fromUtf8("Copyright Inter \xE2\x80\x94 OFL"));
}

TEST(Credits, EveryCreditedFontHasItsLicenceInTheApp) {
    QStringList titles;
    // Reads the app's own licence folder. An unreadable licence gets no panel, so it shows here as
    // a title missing from the list.
    for (const auto& l : ZaveCreditsModel::licences(ZaveCreditsModel::licenceFolder))
        titles.append(l.toMap().value(QStringLiteral("title")).toString());
    EXPECT_EQ(titles, (QStringList{"Inter license", "Vollkorn license", "Noto Serif license",
                                   "Liberation Sans license", "Material Icons license"}));
}

// Every bundled asset made by others is credited with its licence, and the licence text ships:
// the samples cut from the soundfont carry its MIT notice.
TEST(Credits, EveryBundledAssetIsCreditedWithItsLicenceText) {
    ZaveCreditsModel credits;
    const QString lines = credits.assetCredits();
    for (const char* asset : {"Sampled piano and nylon guitar · Fluid (R3) General MIDI SoundFont",
                              "Wood Kit drum samples · Fluid (R3) General MIDI SoundFont", "DejaVu Sans"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(asset))) << asset;
    EXPECT_EQ(lines.count(QStringLiteral("MIT License")), 2);
    QStringList titles;
    QString soundfont;
    // The member function gives more than the fonts of the test above: the soundfont and DejaVu
    // licences follow them.
    for (const auto& l : credits.licences()) {
        titles.append(l.toMap().value(QStringLiteral("title")).toString());
        // If no entry has this name, the text stays empty and both checks on it below fail.
        if (l.toMap().value(QStringLiteral("name")) == QStringLiteral("fluid-soundfont-gm"))
            soundfont = l.toMap().value(QStringLiteral("text")).toString();
    }
    EXPECT_EQ(titles, (QStringList{"Inter license", "Vollkorn license", "Noto Serif license", "Liberation Sans license",
                                   "Material Icons license", "Fluid (R3) SoundFont license", "DejaVu license"}));
    EXPECT_TRUE(soundfont.contains(QStringLiteral("Copyright (c) 2000-2002, 2008 Frank Wen")));
    EXPECT_TRUE(soundfont.contains(QStringLiteral("Permission is hereby granted, free of charge")));
}

TEST(Credits, TheSupportLinkEncodesItsSubject) {
    // The ampersand has to be encoded, because a bare one in a mailto link starts another field
    // and would cut the subject short after "Veltrane".
    EXPECT_EQ(ZaveCreditsModel::mailLink(QStringLiteral("help@example.org"), QStringLiteral("Veltrane & more")),
              QStringLiteral("mailto:help@example.org?subject=Veltrane%20%26%20more"));
}

} // namespace
