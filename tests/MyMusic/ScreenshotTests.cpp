// Screenshots of My Music in every theme, for a person to look at: a new user's empty page,
// a page with saved setups and routines open, and the banner after a damaged document.
// They go to <build>/screenshots/MyMusic/.

#include "MyMusicFixture.h"

using namespace mymusictest;
using namespace documenttest;

namespace {

const Theme themes[] = {Theme::original, Theme::slateConsole, Theme::darkConsole, Theme::creamConsole};

class Screenshots : public MyMusicTest {
protected:
    // The scene settles after each theme change so that the image shows the new colours. The
    // theme's name is added to the picture's name, which keeps the four apart, and the last theme
    // stays selected when the call returns.
    void shootEveryTheme(const QString& name) {
        for (Theme theme : themes) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene->settle();
            scene->screenshot(QStringLiteral("MyMusic"), name + QLatin1Char('-') + QString::fromUtf8(styletest::themeName(theme)));
        }
    }
};

TEST_F(Screenshots, EmptyPage) {
    // Nothing is written before loading, which is what leaves both sections empty.
    startAndLoad();
    showPage(QSize(430, 1000));
    expand(QStringLiteral("library.section.savedMusic"));
    expand(QStringLiteral("library.section.Routines"));
    shootEveryTheme(QStringLiteral("empty"));
}

TEST_F(Screenshots, SavedSetupsAndRoutines) {
    ZaveDocument d = richDocument();
    // A second setup copied from the first, under its own id so that the two stay distinct, with a
    // fractional tempo and no composition.
    ZaveSavedSetup verse = d.savedSetups[0];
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
    // The presses above scroll to reach their items, so the page goes back to its top for the
    // pictures.
    auto* scroller = scene->find(QStringLiteral("scroller"));
    scroller->setProperty("contentY", 0);
    shootEveryTheme(QStringLiteral("setups"));

    press(QStringLiteral("setup.rename.") + idText(ids::setup));
    shootEveryTheme(QStringLiteral("rename"));
    // Renaming is finished before the delete question opens; the cancel below then leaves the
    // setup in place.
    press(QStringLiteral("setup.rename.done"));
    press(QStringLiteral("setup.delete.") + idText(ids::setup));
    shootEveryTheme(QStringLiteral("delete"));
    press(QStringLiteral("setup.delete.cancel"));
}

TEST_F(Screenshots, StorageBanner) {
    // The sound document goes under the previous name, while zave.json breaks off after its first
    // key. Both must be on disk before startAndLoad().
    writeSaved(richDocument(), QStringLiteral("zave.previous.json"));
    common::files::writeAtomically(path(QStringLiteral("zave.json")), QByteArray("{\"schemaVersion\":"));
    startAndLoad();
    showPage(QSize(430, 700));
    shootEveryTheme(QStringLiteral("banner"));
}

} // namespace
