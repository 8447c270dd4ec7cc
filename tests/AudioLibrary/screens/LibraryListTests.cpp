// The audio library list and the item page on a real session with imported recordings:
// lengths and track counts on the cards, removal only after confirmation, restore in place,
// the recovery group, and the item page's title, facts, inspection and date lines.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioScreenSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QTest>

using namespace sessiontest;

namespace {

// Runs the library screen on a session that has started and loaded. The tests act through
// objectNames and then check both the session's library and what the screen shows, so a change to
// either side alone is noticed.
class AudioScreen : public audioscreens::AudioScreenTest {
protected:
    void SetUp() override { startAndLoad(); }

    // A mono recording at 8 kHz: half a second of tone, then silence, over `seconds`.
    QUuid importRecording(const QString& name, int seconds) {
        const long frames = long(seconds) * 8000;
        std::vector<float> samples(size_t(frames), 0.0f);
        // The tone fills the first 4000 frames of every 8000, so a 2 s file sounds in frames 0 to
        // 3999 and 8000 to 11999.
        for (long i = 0; i < frames; ++i)
            if (i % 8000 < 4000)
                samples[size_t(i)] = float(0.6 * std::sin(i * 0.2));
        const QString file = writeOutside(name, encodedaudio::floatWav(1, 8000, frames, samples));
        // The count is taken before the import so that exactly one new item can be required
        // afterwards. The id returned is that of the last item, which relies on imports being
        // appended.
        const std::size_t before = session->audioLibrary().items.size();
        session->importAudio({file});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        // A fatal ASSERT is not possible here, because gtest allows it only in functions returning
        // void.
        EXPECT_EQ(session->audioLibrary().items.size(), before + 1);
        return session->audioLibrary().items.back().id;
    }
    // Removed items are found too, since removal keeps them in the library with removedAt set. An
    // unknown id throws, which gtest reports as a failure of the running test.
    const ZaveAudioItem& itemNamed(const QUuid& id) const {
        for (const ZaveAudioItem& item : session->audioLibrary().items)
            if (item.id == id)
                return item;
        throw std::runtime_error("no such item");
    }

    // The session's queued work runs once the scene is up, and the scene then settles again to
    // take in what that work changed.
    void show(const QString& qml, QSize size = QSize(430, 1400)) {
        showScene(qml, size);
        settle();
        scene->settle();
    }
    // The click gives the field focus, and the text then arrives as single key events, as from a
    // keyboard. Characters outside Latin-1 cannot be typed this way, because toLatin1() turns them
    // into 0.
    void type(const QString& name, const QString& text) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr);
        testsupport::click(scene->window(), field);
        for (const QChar c : text)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    // The detail line of a library label under `card`.
    QString cardText(const QString& card) const {
        // Collects the visible texts under the card, parents before children, and joins them with
        // a bar, as in "groove.wav|3:07". A missing card gives an empty string, and a label of a
        // single character would be skipped along with the symbols.
        QStringList texts;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            const QVariant t = at->property("text");
            // Symbols are single glyphs; the label's words are what the user reads.
            if (at->isVisible() && t.isValid() && t.toString().trimmed().size() > 1)
                texts << t.toString();
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        if (QQuickItem* found = item(card))
            walk(found);
        return texts.join(QLatin1Char('|'));
    }
};

TEST_F(AudioScreen, AnEmptyLibraryShowsOnlyTheRecoveryGroup) {
    show(QStringLiteral("ZaveAudioLibraryContent {}"));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.recovery")));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.recoverImports"))) << "the group starts collapsed";
    press(QStringLiteral("audio.recovery"));
    // The snapshot is a copy taken after the group is opened, so the comparison covers the recover
    // button alone.
    const ZaveAudioLibrary before = session->audioLibrary();
    const auto message = session->audioImportMessage();
    press(QStringLiteral("audio.recoverImports"));
    settle();
    EXPECT_EQ(session->audioLibrary(), before);
    EXPECT_EQ(session->audioImportMessage(), message) << "nothing pending changes nothing";
}

TEST_F(AudioScreen, CardsShowLengthsAndTrackCounts) {
    const QUuid groove = importRecording(QStringLiteral("groove.wav"), 187);
    const QUuid loose = importRecording(QStringLiteral("loose.wav"), 2);
    // An item whose inspection has not run yet.
    ZaveAudioLibrary library = session->audioLibrary();
    // Index 1 is the second import. The edited copy replaces the session's whole library, so this
    // must come before the slice is assigned: written back later, the copy would wipe out the new
    // project.
    library.items[1].info.reset();
    session->setAudioLibrary(library);
    session->assignAudioSlice({QUuid::createUuid(), QStringLiteral("Chorus"), 1, 2, std::nullopt}, groove,
                              ZaveStemRole::drums);
    settle();
    ASSERT_EQ(session->audioLibrary().projects.size(), 1u);
    // The objectNames contain ids in upper case, so each lookup has to go through this conversion.
    const QString project = common::uuids::upper(session->audioLibrary().projects[0].id);
    show(QStringLiteral("ZaveAudioLibraryContent {}"));

    // 187 s is 3 × 60 + 7, shown as 3:07.
    EXPECT_EQ(cardText(QStringLiteral("audio.item.card.") + common::uuids::upper(groove)), QStringLiteral("groove.wav|3:07"));
    EXPECT_EQ(cardText(QStringLiteral("audio.item.card.") + common::uuids::upper(loose)), QStringLiteral("loose.wav"))
        << "no length before inspection";
    EXPECT_EQ(cardText(QStringLiteral("audio.project.open.") + project), QStringLiteral("Chorus|1 tracks"));

    // Opening a project goes through the host's callback.
    scene.reset();
    // The host object supplies openProject and records its argument, so the check below proves
    // both that the callback ran and which id it received.
    show(QStringLiteral("ZaveAudioLibraryContent { property string opened; openProject: function (id) { opened = id } }"));
    press(QStringLiteral("audio.project.open.") + project);
    EXPECT_EQ(scene->root()->property("opened").toString(), project);
}

TEST_F(AudioScreen, RemovalAsksFirstAndRestoreReturnsTheItemInPlace) {
    const QUuid first = importRecording(QStringLiteral("first.wav"), 2);
    const QUuid second = importRecording(QStringLiteral("second.wav"), 2);
    const QString key = common::uuids::upper(first);
    show(QStringLiteral("ZaveAudioLibraryContent {}"));
    press(QStringLiteral("audio.item.open.") + key);
    shootEveryTheme(QStringLiteral("audio-library"));

    press(QStringLiteral("audio.item.remove.") + key);
    EXPECT_TRUE(tryItem(QStringLiteral("audio.removeConfirm")));
    press(QStringLiteral("audio.removeCancel"));
    EXPECT_FALSE(itemNamed(first).removedAt) << "dismissing keeps the item";

    press(QStringLiteral("audio.item.remove.") + key);
    press(QStringLiteral("audio.removeConfirm"));
    // Removal marks the item rather than erasing it, which is what lets restore bring it back to
    // its old position.
    ASSERT_TRUE(itemNamed(first).removedAt);
    EXPECT_FALSE(tryItem(QStringLiteral("audio.item.card.") + key));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.item.card.") + common::uuids::upper(second)));

    // The recovery group starts collapsed, so it must be opened before the restore button can be
    // pressed.
    press(QStringLiteral("audio.recovery"));
    press(QStringLiteral("audio.item.restore.") + key);
    EXPECT_FALSE(itemNamed(first).removedAt);
    EXPECT_EQ(session->audioLibrary().items[0].id, first) << "restore keeps the library's order";
    // The cards are looked up only now, since the first one was gone from the screen while its
    // item was removed.
    QQuickItem* firstCard = item(QStringLiteral("audio.item.card.") + key);
    QQuickItem* secondCard = item(QStringLiteral("audio.item.card.") + common::uuids::upper(second));
    ASSERT_TRUE(firstCard && secondCard);
    EXPECT_LT(firstCard->y(), secondCard->y());
    EXPECT_FALSE(tryItem(QStringLiteral("audio.item.restore.") + key));
}

TEST_F(AudioScreen, TheItemPageEditsTheTitleAndShowsWhatIsKnown) {
    const QUuid id = importRecording(QStringLiteral("verse.wav"), 187);
    const QString key = common::uuids::upper(id);
    show(QStringLiteral("ZaveAudioLibraryContent {}"));
    press(QStringLiteral("audio.item.open.") + key);
    EXPECT_EQ(text(QStringLiteral("audio.item.facts.") + key), QStringLiteral("3:07 · 8000 Hz · 1 channel"));
    EXPECT_EQ(text(QStringLiteral("audio.item.inspect.") + key), QStringLiteral("Inspect / rebuild waveform"));
    EXPECT_EQ(text(QStringLiteral("audio.item.practice.") + key), QStringLiteral("Open for practice"));
    EXPECT_TRUE(tryItem(QStringLiteral("audio.item.date.") + key));
    EXPECT_TRUE(session->waveforms().contains(itemNamed(id).assetID)) << "the page loads the cached waveform";

    // The typed text lands after the existing title, so "verse.wav" becomes "verse.wav take".
    type(QStringLiteral("audio.item.title.") + key, QStringLiteral(" take"));
    EXPECT_EQ(itemNamed(id).title, QStringLiteral("verse.wav take"));
    QQuickItem* title = item(QStringLiteral("audio.item.title.") + key);
    // Setting the property is not user input, so a letter is typed and deleted afterwards: the
    // field ends empty through real key events. They reach the title because the click in type()
    // left the focus there.
    title->setProperty("text", QString());
    QTest::keyClick(&scene->window(), Qt::Key_X);
    QTest::keyClick(&scene->window(), Qt::Key_Backspace);
    scene->settle();
    EXPECT_EQ(itemNamed(id).title, QString()) << "clearing the field stores an empty title";
    // The note field writes the note alone.
    const QString noteBefore = itemNamed(id).note;
    type(QStringLiteral("audio.item.note.") + key, QStringLiteral("bridge"));
    EXPECT_EQ(itemNamed(id).note, noteBefore + QStringLiteral("bridge"));
    EXPECT_EQ(itemNamed(id).title, QString()) << "the title is left as it was";

    // Without facts: "Inspect audio" and no facts line; an inspection puts them back.
    ZaveAudioLibrary library = session->audioLibrary();
    // Removing the facts and setting an error puts the item in the state of a failed inspection
    // without needing a broken file.
    library.items[0].info.reset();
    library.items[0].inspectionError = QStringLiteral("Audio needs inspection");
    session->setAudioLibrary(library);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("audio.item.inspect.") + key), QStringLiteral("Inspect audio"));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.item.facts.") + key));
    EXPECT_FALSE(tryItem(QStringLiteral("audio.item.practice.") + key)) << "nothing to practise with yet";
    EXPECT_EQ(text(QStringLiteral("audio.item.error.") + key), QStringLiteral("Audio needs inspection"));
    // While an import or inspection runs, the page waits for it.
    session->setImportingAudio(true);
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("audio.item.inspect.") + key));
    session->setImportingAudio(false);
    scene->settle();
    press(QStringLiteral("audio.item.inspect.") + key);
    // The flag alone is not enough, since it is also false before the inspection begins. Waiting
    // for the facts as well proves that the inspection ran and succeeded.
    waitFor([&] { return !session->isImportingAudio() && itemNamed(id).info.has_value(); });
    scene->settle();
    EXPECT_TRUE(tryItem(QStringLiteral("audio.item.facts.") + key));

    // An original no longer among the assets shows no date.
    session->setAssets({});
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("audio.item.date.") + key));
}

// "Inspect / rebuild waveform" decodes an inspected item again; the facts line drops the sample
// rate's fraction, rounds the length and names one channel in the singular.
TEST_F(AudioScreen, RebuildingInspectsAgainAndTheFactsShowWholeHertz) {
    const QUuid id = importRecording(QStringLiteral("verse.wav"), 2);
    const QString key = common::uuids::upper(id);
    show(QStringLiteral("ZaveAudioLibraryContent {}"));
    press(QStringLiteral("audio.item.open.") + key);
    // Clears what the import left behind, so the message checked below can only come from the new
    // inspection.
    session->setAudioImportMessage(std::nullopt);
    press(QStringLiteral("audio.item.inspect.") + key);
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_EQ(session->audioImportMessage(), QStringLiteral("Audio ready · original preserved"));

    // The length to the nearest second (a file is as long as the user made it, less a few
    // frames); one channel is one channel.
    const struct {
        // The rate is cut, not rounded: 22050.7 shows as 22050. The length is rounded before it is
        // split into minutes and seconds, so 59.99998 s reads 1:00 and never 0:60, while 19.49998
        // s gives 0:19 and exactly 19.5 s gives 0:20.
        ZaveAudioInfo info;
        const char* facts;
    } rows[] = {
        {{22050.7, 4123481, 2}, "3:07 · 22050 Hz · 2 channels"},
        {{44100, 881982, 1}, "0:20 · 44100 Hz · 1 channel"}, // 19.9996 s
        {{44100, 859949, 2}, "0:19 · 44100 Hz · 2 channels"}, // 19.49998 s
        {{44100, 859950, 6}, "0:20 · 44100 Hz · 6 channels"}, // 19.5 s
        {{48000, 2879999, 1}, "1:00 · 48000 Hz · 1 channel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.facts);
        ZaveAudioLibrary library = session->audioLibrary();
        // Only the facts are replaced while the page stays open, so each row also checks that the
        // line follows the library without the item being opened again.
        library.items[0].info = row.info;
        session->setAudioLibrary(library);
        scene->settle();
        EXPECT_EQ(text(QStringLiteral("audio.item.facts.") + key), QString::fromUtf8(row.facts));
    }
}

} // namespace
