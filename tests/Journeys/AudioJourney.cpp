// Recordings from outside in the audio workspace: a WAV, a FLAC and an MP3 picked together in
// the app's file dialog, each with its waveform drawn, a slice named and kept, a stems project
// made from it, its range saved and split, and played; a recording and a project removed and
// restored; after a quit and a new start all of it is still there.

#include "JourneyFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QDir>

#include <numbers>

using namespace journey;
using namespace std::chrono_literals;

namespace {

// Plays one long journey through the audio workspace, checking at each stage both what is on
// screen and what the session's library holds. hits() makes a signal of known shape, which is
// written once per format so that the same checks fit all three recordings. The steps depend on
// their order: each begins on the screen the one before left open, and the rows collect the ids
// that later steps use. After the restart, those ids and the file names are what tie the reloaded
// library to what was made before.
constexpr int rate = 22050;
// Also the scale for finding a peak by time further down, and the number of hits checked there, so
// it should stay a whole number.
constexpr double seconds = 6;

// Stereo: a quiet tone with a loud hit at every whole second, for the slicer to find.
encodedaudio::Channels hits() {
    // 6 s at 22050 frames a second makes 132300 frames.
    const long frames = long(seconds * rate);
    encodedaudio::Channels out(2, std::vector<float>(size_t(frames)));
    for (long i = 0; i < frames; ++i) {
        float v = float(0.2 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
        // The hit fills the first tenth of each second, 2205 frames, and falls in a straight line
        // from full height to nothing. Tone and hit together stay within 0.2 + 0.6 = 0.8, below
        // full scale, so the sum does not clip.
        if (i % rate < rate / 10)
            v += float(0.6 * (1.0 - double(i % rate) / (rate / 10)) * std::sin(double(i) * 0.3));
        // Both channels carry the same signal; there are two so that the facts line has a channel
        // count to show.
        out[0][size_t(i)] = out[1][size_t(i)] = v;
    }
    return out;
}

class AudioJourney : public Journey {
protected:
    // The controls' object names end in the id as upper-case text, so every name built from an id
    // goes through here.
    QString idOf(const QUuid& id) const { return common::uuids::upper(id); }
    const ZaveAudioLibrary& library() const { return run->session().audioLibrary(); }
    // An imported recording's title is its file name with the extension, such as song.wav. Removed
    // recordings are found too, which the removal step needs to read removedAt. The pointer leads
    // into the library, so keep the id rather than the pointer across edits.
    const ZaveAudioItem* audioItem(const QString& title) const {
        for (const ZaveAudioItem& i : library().items)
            if (i.title == title)
                return &i;
        return nullptr;
    }
    // Finds a project whose own id is not known yet, by the recording it was made from or else by
    // the recording on its first track. The first match is returned, which is enough while each
    // recording has one project.
    const ZaveStemProject* projectOf(const QUuid& original) const {
        for (const ZaveStemProject& p : library().projects)
            if (p.originalID == original || (!p.tracks.empty() && p.tracks[0].audioID == original))
                return &p;
        return nullptr;
    }
    // Finds a project once its id is known, removed ones included.
    const ZaveStemProject* project(const QUuid& id) const {
        for (const ZaveStemProject& p : library().projects)
            if (p.id == id)
                return &p;
        return nullptr;
    }
    void clickWith(const QString& name, Qt::KeyboardModifiers modifiers) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << "nothing named " << name.toStdString() << " is on screen";
        AppRun::scrollIntoView(target);
        // Scrolling moves the item, so the layout is brought up to date before its centre is
        // turned into a window position; otherwise the click could land where the item used to be.
        polish();
        QTest::mouseClick(target->window(), Qt::LeftButton, modifiers,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        polish();
    }
    // A disclosure group opens by its header.
    void openGroup(const QString& name) {
        QQuickItem* group = item(name);
        ASSERT_NE(group, nullptr) << name.toStdString();
        // Searched for inside the group, because the name disclosureHeader says nothing about
        // which group a header belongs to.
        QQuickItem* header = visibleItem(group, QStringLiteral("disclosureHeader"));
        ASSERT_NE(header, nullptr) << name.toStdString();
        AppRun::scrollIntoView(header);
        testsupport::click(*header->window(), header);
        polish();
    }
    void typeAndReturn(const QString& name, const QString& typed) {
        // A fatal failure inside a helper returns only from that helper. The macro makes the
        // caller stop as well, here before Return is pressed on text that was never entered.
        ASSERT_NO_FATAL_FAILURE(typeInto(name, typed));
        key(Qt::Key_Return);
        settle();
    }
    // Tells that importing has ended, not that it worked; the count of items afterwards shows
    // that.
    bool imported() {
        return shelltest::waitUntil([&] { return !run->session().isImportingAudio(); });
    }
};

TEST_F(AudioJourney, RecordingsOfThreeKindsAreImportedSlicedPlayedRemovedAndRestored) {
    // Only the kind is given at the start. The file name is set when the recording is written, the
    // id after the import and the project once the slice has made one. Ids are kept because they
    // still mean the same thing after an edit or a restart, when pointers do not.
    struct Row {
        const char* kind; // the file's extension
        QString file;
        QUuid id;
        QUuid project;
    };
    std::vector<Row> rows{{"wav"}, {"flac"}, {"mp3"}};
    const QString folder = tmp.path() + QStringLiteral("/Recordings");
    {
        Step step(*this, "recordings made outside the app");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (Row& row : rows) {
            row.file = QStringLiteral("song.") + QString::fromLatin1(row.kind);
            encodedaudio::write(encodedaudio::kind(row.kind), folder + QLatin1Char('/') + row.file, hits(), rate);
        }
    }
    {
        Step step(*this, "first start, then the audio workspace");
        ASSERT_NO_FATAL_FAILURE(start());
        // Shortcuts go to the active window, so the window asks for that before Ctrl+Shift+O.
        run->window()->requestActivate();
        key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(run->session().presentedTool(), ZaveTool::audioWorkspace);
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("audio.workspace.empty")); }));
    }
    {
        Step step(*this, "picked together in the file dialog (Ctrl+click) and imported");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.workspace.import")));
        ASSERT_TRUE(shows(QStringLiteral("fileDialog.list")));
        ASSERT_NO_FATAL_FAILURE(typeAndReturn(QStringLiteral("fileDialog.path"), folder));
        // A plain click picks the first file and Ctrl+click adds the others to it, so a single
        // accept brings in all three.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("fileDialog.entry.") + rows[0].file));
        for (size_t i = 1; i < rows.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(clickWith(QStringLiteral("fileDialog.entry.") + rows[i].file, Qt::ControlModifier));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("fileDialog.accept")));
        EXPECT_FALSE(shows(QStringLiteral("fileDialog.list")));
        // The dialog closes before the import is over, so the library is read only after this
        // wait.
        ASSERT_TRUE(imported());
        settle();
        ASSERT_EQ(library().items.size(), rows.size()) << text(QStringLiteral("audio.status")).toStdString();
        for (Row& row : rows) {
            const ZaveAudioItem* found = audioItem(row.file);
            ASSERT_NE(found, nullptr) << row.kind;
            row.id = found->id;
            EXPECT_TRUE(shows(QStringLiteral("audio.item.card.") + idOf(row.id))) << row.kind;
        }
    }
    for (Row& row : rows) {
        Step step(*this, row.kind);
        const QString id = idOf(row.id);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.item.open.") + id));
        // Only the end of the line is checked, so what stands before it may differ between
        // formats. The numbers are those of rate and of the two channels from hits(); change them
        // together.
        EXPECT_TRUE(text(QStringLiteral("audio.item.facts.") + id).endsWith(QStringLiteral("22050 Hz · 2 channels")))
            << text(QStringLiteral("audio.item.facts.") + id).toStdString();
        // The waveform item can be on screen while its peaks are still missing, so the wait is for
        // both: the item shown and the not-cached notice gone.
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("audio.slice.waveform")) && !shows(QStringLiteral("waveformNotCached")); }))
            << "the waveform is drawn";
        {
            // Its peaks show the hits over the tone.
            const auto found = run->session().waveforms().find(audioItem(row.file)->assetID);
            ASSERT_NE(found, run->session().waveforms().end());
            const std::vector<float>& peaks = found->peaks;
            ASSERT_FALSE(peaks.empty());
            // Turns a time into an index by its share of the whole length: with 600 peaks, 3 s of
            // 6 gives index 300. The minimum keeps a time at the very end from reading past the
            // last peak.
            const auto at = [&](double t) { return peaks[std::min(peaks.size() - 1, size_t(t / seconds * double(peaks.size())))]; };
            for (int second = 0; second < int(seconds); ++second)
                EXPECT_GT(at(second + 0.02), at(second + 0.5)) << second;
        }

        // A slice, named and kept on the recording.
        const QString name = QStringLiteral("Riff ") + QString::fromLatin1(row.kind);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.slice.choose")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("audio.slice.name"), name));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.slice.keep")));
        const ZaveAudioItem* recording = audioItem(row.file);
        // Fatal if it fails, because the lines below read the first region.
        ASSERT_EQ(recording->regions.size(), 1u);
        EXPECT_EQ(recording->regions[0].name, name);
        EXPECT_LT(recording->regions[0].start, recording->regions[0].end);

        // The slice makes a stems project, shown at once.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.slice.assign")));
        // The new project's id is not known yet, so it is looked up through the recording and then
        // noted for the later steps.
        const ZaveStemProject* made = projectOf(row.id);
        ASSERT_NE(made, nullptr) << "a project on the recording";
        row.project = made->id;
        ASSERT_TRUE(shows(QStringLiteral("audio.project.title")));
        EXPECT_EQ(made->tracks.size(), 1u);

        // The project plays the slice; a practice range inside it, saved and split in two.
        // (Every edit replaces the library the pointers point into: read it again.)
        recording = audioItem(row.file);
        ASSERT_NE(recording, nullptr);
        // The track plays only the slice: its source start and end are the region's own times
        // within the recording.
        EXPECT_DOUBLE_EQ(made->tracks[0].sourceStart, recording->regions[0].start);
        EXPECT_DOUBLE_EQ(made->tracks[0].sourceEnd, recording->regions[0].end);
        // The range typed next ends at 0.8 s, so a shorter slice could not hold it and the checks
        // on the regions would fail for the wrong reason.
        ASSERT_GE(recording->regions[0].end - recording->regions[0].start, 0.8);
        ASSERT_NO_FATAL_FAILURE(openGroup(QStringLiteral("audio.project.range")));
        ASSERT_NO_FATAL_FAILURE(typeAndReturn(QStringLiteral("audio.project.start.field"), QStringLiteral("0.2")));
        ASSERT_NO_FATAL_FAILURE(typeAndReturn(QStringLiteral("audio.project.end.field"), QStringLiteral("0.8")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.saveRegion")));
        // Split keeps the saved region and adds its two halves. The range from 0.2 to 0.8 has its
        // middle at 0.5, giving 0.2 to 0.5 and 0.5 to 0.8, three regions in all.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.split")));
        made = project(row.project);
        ASSERT_EQ(made->regions.size(), 3u);
        EXPECT_EQ(made->regions[0].name, QStringLiteral("Region 1"));
        EXPECT_DOUBLE_EQ(made->regions[0].start, 0.2);
        EXPECT_DOUBLE_EQ(made->regions[0].end, 0.8);
        EXPECT_DOUBLE_EQ(made->regions[1].start, 0.2);
        EXPECT_DOUBLE_EQ(made->regions[1].end, 0.5);
        EXPECT_DOUBLE_EQ(made->regions[2].end, 0.8);

        // Played: the position moves on with the clock, and Stop stops it.
        ZaveStemPlayer* player = run->session().stemPlayer()->player();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.play")));
        // Playing may not begin at once after the click, so the first position is taken only when
        // the player reports that it runs.
        ASSERT_TRUE(shelltest::waitUntil([&] { return run->session().stemPlayer()->isPlaying(); }))
            << text(QStringLiteral("audio.project.status")).toStdString();
        const double from = player->position();
        pass(400ms);
        EXPECT_GT(player->position(), from) << text(QStringLiteral("audio.project.status")).toStdString();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.stop")));
        EXPECT_FALSE(run->session().stemPlayer()->isPlaying());

        // Returns to the list of recordings, where the next turn of the loop, and the removal step
        // after it, find their buttons.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.workspace.browse")));
        ASSERT_TRUE(shows(QStringLiteral("audio.workspace.import")));
    }
    {
        Step step(*this, "a recording removed after the question, then restored in place");
        const QString id = idOf(rows[0].id);
        // Removing takes a second click to confirm and then only sets removedAt. The entry stays
        // in the library's items, which is why it can still be read here and is first in the list
        // again when restored.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.item.remove.") + id));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.removeConfirm")));
        ASSERT_TRUE(audioItem(rows[0].file)->removedAt);
        EXPECT_FALSE(shows(QStringLiteral("audio.item.card.") + id));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.recovery")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.item.restore.") + id));
        EXPECT_FALSE(audioItem(rows[0].file)->removedAt);
        EXPECT_EQ(library().items[0].id, rows[0].id) << "restored where it was";
        EXPECT_TRUE(shows(QStringLiteral("audio.item.card.") + id));
    }
    {
        Step step(*this, "a project removed, then restored with its regions");
        // Uses the second recording's project, apart from the recording just removed and restored.
        const QString id = idOf(rows[1].project);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.open.") + id));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.remove")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.removeConfirm")));
        ASSERT_TRUE(project(rows[1].project)->removedAt);
        EXPECT_FALSE(shows(QStringLiteral("audio.project.open.") + id));
        // The recovery list may still be open from the step before, so it is clicked only when the
        // restore button is not already on screen.
        if (!shows(QStringLiteral("audio.project.restore.") + id))
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.recovery")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.project.restore.") + id));
        EXPECT_FALSE(project(rows[1].project)->removedAt);
        EXPECT_EQ(project(rows[1].project)->regions.size(), 3u);
        // The restart below reads what was stored, so all saving must be finished before the quit.
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
    }
    {
        Step step(*this, "every recording, slice, project and region is back");
        // These counts would include removed entries, so removedAt is checked for each recording
        // and project as well.
        ASSERT_EQ(library().items.size(), rows.size());
        ASSERT_EQ(library().projects.size(), rows.size());
        for (const Row& row : rows) {
            const ZaveAudioItem* recording = audioItem(row.file);
            ASSERT_NE(recording, nullptr) << row.kind;
            EXPECT_FALSE(recording->removedAt) << row.kind;
            ASSERT_EQ(recording->regions.size(), 1u) << row.kind;
            EXPECT_EQ(recording->regions[0].name, QStringLiteral("Riff ") + QString::fromLatin1(row.kind));
            const ZaveStemProject* kept = project(row.project);
            ASSERT_NE(kept, nullptr) << row.kind;
            EXPECT_FALSE(kept->removedAt) << row.kind;
            EXPECT_EQ(kept->regions.size(), 3u) << row.kind;
        }
        // The new start may or may not bring the workspace back by itself, so the shortcut is used
        // only when the import button is missing.
        if (!shows(QStringLiteral("audio.workspace.import"))) {
            run->window()->requestActivate();
            key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        }
        // The workspace may also come back on a page other than the list; Browse leads from there
        // to the recordings.
        if (shows(QStringLiteral("audio.workspace.browse")) && !shows(QStringLiteral("audio.workspace.import")))
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.workspace.browse")));
        const QString id = idOf(rows[1].id);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("audio.item.open.") + id));
        ASSERT_TRUE(shelltest::waitUntil([&] { return shows(QStringLiteral("audio.slice.waveform")) && !shows(QStringLiteral("waveformNotCached")); }))
            << "the kept waveform is drawn again";
        // The slice is looked for by its region's id, so it must be shown on the reopened
        // recording and not merely be present in the library.
        EXPECT_TRUE(shows(QStringLiteral("audio.slice.region.") + idOf(audioItem(rows[1].file)->regions[0].id)));
    }
    run->reportWarnings();
}

} // namespace
