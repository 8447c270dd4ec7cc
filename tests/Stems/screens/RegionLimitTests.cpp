// A stem project's regions at their limit of 128, saved and split through the editor: the 128th
// region is saved, a split that would pass the limit is not made, and a 129th never appears.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "AudioLibrary/EncodedAudio.h"
#include "AudioLibrary/screens/AudioScreenSupport.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"

using namespace sessiontest;

namespace {

// Fills a project with a chosen number of regions, shows it in the editor, presses one control and
// counts what the session then holds. SetUp imports a recording and makes the project whose id the
// other helpers look up. holdRegions writes to the session without going through the editor, so it
// has to run before showEditor, which builds a scene on that state. The count is read back from
// the session's library and not from the screen, so a row passes on what was stored.
class StemRegionLimit : public audioscreens::AudioScreenTest {
protected:
    void SetUp() override {
        startAndLoad();
        // Four seconds, so that the regions of holdRegions all lie inside the recording: the last
        // of 128 runs from 1.27 s to 2.27 s.
        const long frames = 4 * 44100;
        session->importAudio({writeOutside(QStringLiteral("song.wav"),
                                           encodedaudio::floatWav(1, 44100, frames, std::vector<float>(size_t(frames), 0.3f)))});
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
        const QUuid song = session->audioLibrary().items.back().id;
        session->newAudioProject(std::nullopt);
        settle();
        projectID = session->audioLibrary().projects.back().id;
        session->addAudioTrack(projectID, song, ZaveStemRole::other);
        settle();
    }
    // The project holding `count` regions of its own.
    void holdRegions(int count) {
        session->editAudioProject(projectID, false, [count](ZaveStemProject& p) {
            p.regions.clear();
            for (int i = 0; i < count; ++i)
                p.regions.push_back({QUuid::createUuid(), QStringLiteral("R%1").arg(i), 0.01 * i, 0.01 * i + 1, std::nullopt});
        });
        settle();
    }
    void showEditor() {
        showQml(QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.AudioLibraryScreens\nimport Veltrane.StemsScreens\n"
                               "ZavePage { property alias session: editor.session\n"
                               "  property alias projectID: editor.projectID\n"
                               "  ZaveStemProjectEditor { id: editor } }"),
                QSize(430, 1600));
        scene->root()->setProperty("projectID", common::uuids::upper(projectID));
        scene->settle();
        QQuickItem* range = item(QStringLiteral("audio.project.range"));
        ASSERT_NE(range, nullptr);
        // The state is set instead of clicking the header, and only when closed, so a group that
        // is already open stays open.
        if (!range->property("expanded").toBool()) {
            range->setProperty("expanded", true);
            scene->settle();
        }
    }
    size_t regions() const {
        for (const auto& p : session->audioLibrary().projects)
            if (p.id == projectID)
                return p.regions.size();
        // A project that is not found counts as 0, which no row expects.
        return 0;
    }
    // Clicks the control whatever it shows: a refused click must change nothing.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        // A fatal assertion leaves this helper only. The row goes on to its count, but the test
        // has failed already.
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
        settle();
        scene->settle();
    }

    QUuid projectID;
};

TEST_F(StemRegionLimit, SavingAndSplittingStopAtOneHundredAndTwentyEightRegions) {
    // A save adds one region and a split adds two. From 126 a split reaches 128; from 127 it would
    // reach 129, so nothing is added and the count stays 127 instead of being filled up to 128.
    const struct {
        const char* what;
        int before;
        const char* control;
        size_t after;
    } rows[] = {
        {"saving the 128th", 127, "audio.project.saveRegion", 128},
        {"saving a 129th", 128, "audio.project.saveRegion", 128},
        {"a split into the 127th and 128th", 126, "audio.project.split", 128},
        {"a split that would make 129", 127, "audio.project.split", 127},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        holdRegions(row.before);
        showEditor();
        click(QString::fromLatin1(row.control));
        EXPECT_EQ(regions(), row.after);
        // Drops this row's editor before the next row rewrites the regions, so each editor sees
        // one starting count.
        scene.reset();
    }
}

} // namespace
