// Screenshots of My Music in every theme: a new user's empty page, a page with saved setups and
// routines open, and the banner after a damaged document, each checked for texts that fit and
// read against their surfaces. They go to <build>/screenshots/MyMusicScreens/.

#include "MyMusicFixture.h"

#include "Style/EveryLook.h"

using namespace mymusictest;
using namespace documenttest;

namespace {

const Theme themes[] = {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole};

class Screenshots : public MyMusicTest {
protected:
    // Returns how many body texts were judged readable in all.
    int shootEveryTheme(const QString& name) {
        // The counts are summed over the themes, so a caller's check for more than zero shows that
        // some body text was judged, not that each theme had one.
        int judged = 0;
        for (Theme theme : themes) {
            // The appearance object is shared, so the last theme in the list is still selected
            // when this returns. Settling comes before the picture and the text check, so both see
            // the scene after the change of theme.
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene->settle();
            const QString look = name + QLatin1Char('-') + QString::fromUtf8(styletest::themeName(theme));
            scene->screenshot(QStringLiteral("MyMusicScreens"), look);
            judged += testsupport::expectTextReadsWell(*scene, look, styletest::bodyText(theme)).judged;
        }
        return judged;
    }
};

TEST_F(Screenshots, EmptyPage) {
    startAndLoad();
    showPage(QSize(430, 1000));
    expand(QStringLiteral("library.section.savedMusic"));
    expand(QStringLiteral("library.section.Routines"));
    EXPECT_GT(shootEveryTheme(QStringLiteral("empty")), 0) << "no body text was judged";
}

TEST_F(Screenshots, SavedSetupsAndRoutines) {
    ZaveDocument d = richDocument();
    ZaveSavedSetup verse = d.savedSetups[0];
    // The copy needs an id of its own: the presses below find their controls by ids::setup and
    // must reach the first setup, not this one.
    verse.id = uid(91);
    verse.title = QStringLiteral("Verse at a slower tempo, with a long name that wraps");
    verse.workspace.tempoBPM = 72.5;
    verse.workspace.composition.reset();
    d.savedSetups.push_back(verse);
    writeSaved(d);
    startAndLoad();
    showPage(QSize(430, 1400));
    expand(QStringLiteral("library.section.savedMusic"));
    press(QStringLiteral("setup.rhythm.") + idText(ids::setup));
    expand(QStringLiteral("library.section.Routines"));
    press(QStringLiteral("routine.") + idText(ids::routine), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("step.") + idText(ids::step), QStringLiteral("disclosureHeader"));
    // Opening the rows can leave the page scrolled, so it goes back to the top and the pictures
    // start from the same place.
    auto* scroller = scene->find(QStringLiteral("scroller"));
    scroller->setProperty("contentY", 0);
    EXPECT_GT(shootEveryTheme(QStringLiteral("setups")), 0) << "no body text was judged";

    press(QStringLiteral("setup.rename.") + idText(ids::setup));
    EXPECT_GT(shootEveryTheme(QStringLiteral("rename")), 0) << "no body text was judged";
    // The rename editor is closed before the delete question opens, so each picture shows one of
    // the two.
    press(QStringLiteral("setup.rename.done"));
    press(QStringLiteral("setup.delete.") + idText(ids::setup));
    EXPECT_GT(shootEveryTheme(QStringLiteral("delete")), 0) << "no body text was judged";
    press(QStringLiteral("setup.delete.cancel"));
}

TEST_F(Screenshots, StorageBanner) {
    // Both files are written before the session starts, since loading reads them. The current one
    // stops right after a colon, so it cannot be parsed, while the previous save is whole.
    writeSaved(richDocument(), QStringLiteral("zave.previous.json"));
    common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("{\"schemaVersion\":"));
    startAndLoad();
    showPage(QSize(430, 700));
    EXPECT_GT(shootEveryTheme(QStringLiteral("banner")), 0) << "no body text was judged";
}

} // namespace
