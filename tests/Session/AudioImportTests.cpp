// Audio import and inspection through the session: each kind of file is kept byte for byte,
// registered, saved, acknowledged and inspected into facts and a cached waveform; every
// refused file (one that does not play among them) says why and leaves nothing behind; a file
// cut short keeps what decodes; a batch stops where it should; an import
// cut short is finished at the next start.

#include "SessionFixture.h"

#include "AudioLibrary/EncodedAudio.h"
#include "Common/Files.h"
#include "Common/UuidText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace sessiontest;
using namespace encodedaudio;
namespace files = common::files;

namespace {

// Every test starts with the saved music loaded. Imports run on after the call that starts them,
// so a test waits for the busy flag to drop and then settles before it reads the session, the
// store's folders or the saved document.
class AudioImports : public SessionTest {
protected:
    void SetUp() override { startAndLoad(); }

    // The default 22050 frames at 44100 Hz last half a second. Kind and stem make up the whole
    // file name, so two calls that share both share one path.
    QString encodedOutside(const Kind& kind, long frames = 22050, int channels = 2, const QString& stem = "take") {
        QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
        const QString path =
            tmp.path() + QStringLiteral("/picked/") + stem + QLatin1Char('.') + QString::fromUtf8(kind.extension);
        write(kind, path, halfSilentTone(channels, 44100, frames), 44100);
        return path;
    }
    // A mono float WAV at 8000 Hz whose samples match the frame count given to it, so it is
    // complete; 4000 frames last 0.5 s. Tests that need a damaged file call floatWav themselves
    // with counts that disagree.
    QString wavOutside(const QString& name, long frames = 4000) {
        return writeOutside(name, floatWav(1, 8000, frames, std::vector<float>(size_t(frames), 0.25f)));
    }
    // The busy flag is already up when importAudio returns, so the wait cannot end before the
    // import has begun. When the wait is over the batch has ended, whether it was kept, refused or
    // stopped.
    void importAndWait(const QStringList& paths) {
        session->importAudio(paths);
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
    }
    // A file that cannot be opened reads as empty, just as an empty file does.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // No message and an empty message read the same here.
    QString message() const { return session->audioImportMessage().value_or(QString()); }
    // Hidden entries count too, so a leftover dot file would show. A folder that does not exist
    // lists as empty, which lets a test pass whether the store never made the folder or emptied
    // it.
    QStringList entries(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The cache file is named by the asset's id in lower case, not by the item's id or the title.
    bool cached(const QUuid& assetID) const {
        return exists(QStringLiteral("Waveforms/") + common::uuids::lower(assetID) + QStringLiteral(".json"));
    }
    // Nothing of a refused import anywhere in the store.
    void expectNothingLeft(const char* name) {
        // Checks the session's lists first, then the three folders an import passes through. It
        // holds only while no import has succeeded in this session, so tests run their refused
        // files before any good one.
        EXPECT_TRUE(session->assets().empty()) << name;
        EXPECT_TRUE(session->audioLibrary().items.empty()) << name;
        EXPECT_EQ(entries(QStringLiteral("Staging")), QStringList()) << name;
        EXPECT_EQ(entries(QStringLiteral("Assets")), QStringList()) << name;
        EXPECT_EQ(entries(QStringLiteral("AudioImports")), QStringList()) << name;
    }
};

TEST_F(AudioImports, EveryKindIsKeptByteForByteAndInspected) {
    QStringList paths;
    // The extension goes into the stem as well, so each title tells which kind it came from.
    for (const Kind& kind : kinds())
        paths << encodedOutside(kind, 22050, 2, QString::fromUtf8(kind.extension) + QStringLiteral("-song"));
    importAndWait(paths);

    // The loop below indexes items and assets by the position of the path, so a short list has to
    // end the test here.
    ASSERT_EQ(session->audioLibrary().items.size(), size_t(paths.size()));
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.audioLibrary);
    for (int i = 0; i < paths.size(); ++i) {
        // Item, asset and path are paired by index alone: a batch registers its files in the order
        // they were given.
        const ZaveAudioItem& item = session->audioLibrary().items[size_t(i)];
        const ZaveAsset& asset = session->assets()[size_t(i)];
        SCOPED_TRACE(paths[i].toStdString());
        EXPECT_EQ(item.assetID, asset.id);
        EXPECT_EQ(item.title, QFileInfo(paths[i]).fileName());
        // Compares the stored copy with the picked file itself, so any re-encoding or rewritten
        // header would show.
        EXPECT_EQ(contents(path(QStringLiteral("Assets/") + asset.internalFilename())), contents(paths[i]));
        ASSERT_TRUE(item.info);
        EXPECT_EQ(item.info->channels, 2);
        EXPECT_EQ(item.info->sampleRate, 44100);
        EXPECT_FALSE(item.inspectionError);
        EXPECT_TRUE(cached(asset.id));
        EXPECT_TRUE(session->waveforms().contains(asset.id));
        // The whole item is compared, so the facts found by the inspection must have been saved
        // too, not just the registration made after the copy.
        EXPECT_EQ(saved.audioLibrary->items[size_t(i)], item);
    }
    EXPECT_EQ(message(), QStringLiteral("Audio ready · original preserved"));
    // A journal entry goes once the document that holds its import is saved; the failed save in
    // AnImportCutShortIsFinishedAtTheNextStart shows one staying.
    EXPECT_EQ(entries(QStringLiteral("AudioImports")), QStringList()) << "every import acknowledged";
    EXPECT_DOUBLE_EQ(session->audioImportProgress(), 1.0);
}

// A file that does not play is refused before anything is kept, the reason shown where the
// file was chosen; the batch goes on with the files after it.
TEST_F(AudioImports, FilesThatDoNotPlayAreRefusedBeforeAnythingIsKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QByteArray noise(4096, '\0');
    // A fixed formula instead of a random source, so every run refuses the same bytes. The values
    // stay within 0 to 250: i = 0 gives 13, and i = 1 gives 7932 % 251 = 151.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        QString path;
        // Empty when the exact wording is not checked, as for the FLAC; the message's start and
        // end are still compared.
        QString reason;
    } cases[] = {
        {"renamed text", writeOutside(QStringLiteral("notes.mp3"), "just some words\n"),
         QStringLiteral("The audio file's format is not supported.")},
        {"random bytes named .m4a", writeOutside(QStringLiteral("noise.m4a"), noise),
         QStringLiteral("The audio file's format is not supported.")},
        {"a FLAC of garbage", writeOutside(QStringLiteral("garbage.flac"), QByteArray("fLaC") + noise), QString()},
        {"zero-length audio", writeOutside(QStringLiteral("zero.wav"), floatWav(1, 8000, 0, {})),
         QStringLiteral("Audio must decode as mono or stereo PCM.")},
        {"NaN sample", writeOutside(QStringLiteral("nan.wav"), floatWav(1, 8000, 3, {0.1f, nan, 0.1f})),
         QStringLiteral("Audio contains invalid PCM samples.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the import, so the last check of the loop can show that the refusal left the
        // picked file as it was.
        const QByteArray original = contents(c.path);
        importAndWait({c.path});
        const QString name = QFileInfo(c.path).fileName();
        EXPECT_TRUE(message().startsWith(name + QStringLiteral(" was not imported: "))) << message().toStdString();
        EXPECT_TRUE(message().endsWith(QStringLiteral(" The original file has not been changed."))) << message().toStdString();
        if (!c.reason.isEmpty())
            EXPECT_EQ(message(), name + QStringLiteral(" was not imported: ") + c.reason
                                     + QStringLiteral(" The original file has not been changed."));
        expectNothingLeft(c.name);
        // A document with no audio library and one with an empty library both count as nothing
        // saved.
        EXPECT_TRUE(!savedDocument().audioLibrary || savedDocument().audioLibrary->items.empty());
        EXPECT_EQ(contents(c.path), original);
    }

    // In a batch, the files that play are kept and the one that does not is named at the end.
    importAndWait({wavOutside(QStringLiteral("one.wav")), cases[0].path, wavOutside(QStringLiteral("two.wav"))});
    // Two of the three are kept: the refused file in the middle neither ends the batch nor leaves
    // a gap in the list.
    ASSERT_EQ(session->audioLibrary().items.size(), 2u);
    EXPECT_EQ(session->audioLibrary().items[0].title, QStringLiteral("one.wav"));
    EXPECT_EQ(session->audioLibrary().items[1].title, QStringLiteral("two.wav"));
    EXPECT_EQ(session->assets().size(), 2u);
    EXPECT_EQ(entries(QStringLiteral("Assets")).size(), 2);
    // The refusal is still the message although two.wav was imported after it, so a later success
    // does not hide it.
    EXPECT_TRUE(message().startsWith(QStringLiteral("notes.mp3 was not imported: "))) << message().toStdString();
}

// A file cut short is kept with what decodes, and its item says so; so is it when inspected
// again.
TEST_F(AudioImports, AFileCutShortIsKeptWithWhatDecodesAndSaysSo) {
    // The header promises 90000 frames, 11.25 s at 8000 Hz, but only 16000 samples follow. 16000 /
    // 8000 = 2 s, which is the 0:02 in the note.
    const QString cut = writeOutside(QStringLiteral("cut.wav"), floatWav(1, 8000, 90000, std::vector<float>(16000, 0.2f)));
    const QString note = QStringLiteral("The file is cut short: the first 0:02 plays");
    importAndWait({cut});
    ASSERT_EQ(session->audioLibrary().items.size(), 1u);
    // These references into the session's lists are used only up to the re-inspection below; after
    // it the item is looked up again, since an inspection may replace what they point to.
    const ZaveAudioItem& item = session->audioLibrary().items.back();
    const ZaveAsset& asset = session->assets().back();
    ASSERT_TRUE(item.info);
    EXPECT_EQ(item.info->frameCount, 16000);
    // An inspection error does not mean the item has no facts: here both are set, and the waveform
    // is cached as well.
    EXPECT_EQ(item.inspectionError, note);
    EXPECT_EQ(message(), QStringLiteral("Audio ready · cut short, the first 0:02 plays · original preserved"));
    EXPECT_TRUE(cached(asset.id));
    EXPECT_EQ(contents(path(QStringLiteral("Assets/") + asset.internalFilename())), contents(cut));
    EXPECT_EQ(savedDocument().audioLibrary->items.back(), item) << "saved";

    // Inspecting again must arrive at the same note and frame count, not clear the note as a fully
    // good inspection would.
    session->inspectAudio(item.id);
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_EQ(session->audioLibrary().items.back().inspectionError, note);
    EXPECT_EQ(session->audioLibrary().items.back().info->frameCount, 16000);
}

TEST_F(AudioImports, FilesTheStoreRefusesLeaveNothingBehind) {
    const QString good = wavOutside(QStringLiteral("good.wav"));
    const QString link = tmp.path() + QStringLiteral("/picked/link.wav");
    // The link points to a WAV that would import, so only its being a link can be the reason for
    // the refusal.
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(link).constData()), 0);
    const QString tooLarge = tmp.path() + QStringLiteral("/picked/huge.wav");
    {
        QFile f(tooLarge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte more than 2 GiB, which is 2,147,483,648 bytes.
        ASSERT_TRUE(f.resize(2'147'483'649LL)); // sparse
    }
    const QString invalid = QStringLiteral("Saved music could not be read: %1. Your files have not been changed.");

    struct Case {
        const char* name;
        QString path;
        // Returns the errno the file call is to fail with, or 0 to let it go ahead. An empty
        // function means the case needs no injected fault.
        std::function<int(files::FileCall, const QString&)> fault;
        QString expected;
    } cases[] = {
        {"a link", link, {}, invalid.arg(QStringLiteral("Choose a regular file, not a folder or file link"))},
        {"a folder", tmp.path() + QStringLiteral("/picked"), {}, invalid.arg(QStringLiteral("Choose a regular file, not a folder or file link"))},
        {"over 2 GiB", tooLarge, {},
         QStringLiteral("This import is too large to read safely. The original file has not been changed.")},
        {"vanished before the copy", tmp.path() + QStringLiteral("/picked/gone.wav"), {},
         QStringLiteral("Device storage is unavailable: The file does not exist. Changes have not been saved.")},
        {"the disk fills up", good,
         [](files::FileCall call, const QString& p) {
             // Only writes under Staging fail, so the fault strikes the copy and leaves the
             // store's other writes alone.
             return call == files::FileCall::write && p.contains(QStringLiteral("/Staging/")) ? ENOSPC : 0;
         },
         QStringLiteral("Device storage is unavailable: No space left on device. Changes have not been saved.")},
        {"written to while copied", good,
         [good, once = std::make_shared<bool>(false)](files::FileCall call, const QString& p) {
             // Appends to the source at the first staged write, when the copy is already under
             // way. The flag sits behind a shared pointer because the function is copied into the
             // table and again into the faults, and every copy has to see that the append is done.
             if (call == files::FileCall::write && p.contains(QStringLiteral("/Staging/")) && !*once) {
                 *once = true;
                 QFile f(good);
                 if (f.open(QIODevice::Append))
                     f.write("more");
             }
             // The write itself succeeds, so the refusal can come only from the source having
             // changed.
             return 0;
         },
         invalid.arg(QStringLiteral("The file changed while it was being copied"))},
    };
    for (const auto& c : cases) {
        {
            // The optional stays empty for cases without a fault. The wait is inside this block so
            // that the fault lasts for the whole import and is gone before the next case.
            std::optional<files::InjectedFaults> faults;
            if (c.fault)
                faults.emplace(c.fault);
            session->importAudio({c.path});
            waitFor([&] { return !session->isImportingAudio(); });
        }
        settle();
        EXPECT_EQ(message(), c.expected) << c.name;
        expectNothingLeft(c.name);
    }
    // A file that vanishes once it is open is still copied whole from what was opened.
    const QString vanishing = wavOutside(QStringLiteral("vanishing.wav"));
    // Taken now because the picked file no longer exists once the import is over.
    const QByteArray bytes = contents(vanishing);
    {
        files::InjectedFaults faults([&](files::FileCall call, const QString& p) {
            // The first staged write proves the source is open. On POSIX systems a removed file
            // stays readable through a descriptor that is already open, so the copy can finish; on
            // later writes the removal finds nothing and does no harm.
            if (call == files::FileCall::write && p.contains(QStringLiteral("/Staging/")))
                QFile::remove(vanishing);
            return 0;
        });
        importAndWait({vanishing});
    }
    ASSERT_EQ(session->assets().size(), 1u);
    EXPECT_EQ(contents(path(QStringLiteral("Assets/") + session->assets()[0].internalFilename())), bytes);
    EXPECT_EQ(message(), QStringLiteral("Audio ready · original preserved"));
}

// Unlike a file that does not play, which the batch passes over, a file the store refuses ends the
// batch: three.wav is a good file and is still not imported.
TEST_F(AudioImports, ABatchEndsAtTheFirstFileTheStoreRefuses) {
    const QString first = wavOutside(QStringLiteral("one.wav"));
    const QString third = wavOutside(QStringLiteral("three.wav"));
    importAndWait({first, tmp.path() + QStringLiteral("/picked"), third});
    ASSERT_EQ(session->audioLibrary().items.size(), 1u);
    EXPECT_EQ(session->audioLibrary().items[0].title, QStringLiteral("one.wav"));
    // Ending the batch early does not skip the inspection of what was copied before it.
    EXPECT_TRUE(session->audioLibrary().items[0].info) << "the first file was inspected";
    EXPECT_EQ(message(), QStringLiteral("Saved music could not be read: Choose a regular file, not a folder or file "
                                        "link. Your files have not been changed."));

    // An empty batch sets and clears the busy flag and says nothing.
    session->importAudio({});
    waitFor([&] { return !session->isImportingAudio(); });
    EXPECT_EQ(message(), QStringLiteral("Saved music could not be read: Choose a regular file, not a folder or file "
                                        "link. Your files have not been changed."));
}

TEST_F(AudioImports, CancellingStopsAfterTheCurrentCopy) {
    const QString a = wavOutside(QStringLiteral("a.wav"));
    const QString b = wavOutside(QStringLiteral("b.wav"));
    const QString c = wavOutside(QStringLiteral("c.wav"));
    // Cancelled while the second file is being copied.
    {
        // Declared before the faults, so it outlives the callback that holds a reference to it.
        QStringList staged; // on the store's thread
        ZaveSession* target = session.get();
        files::InjectedFaults faults([&staged, target](files::FileCall call, const QString& p) {
            // One file may take several writes, so a path is counted only the first time it
            // appears. The size is then the number of files begun, and the cancel is posted once,
            // when b.wav starts.
            if (call == files::FileCall::write && p.contains(QStringLiteral("/Staging/")) && !staged.contains(p)) {
                staged << p;
                // The callback runs on the store's thread, so the cancel is queued to the
                // session's own thread instead of being called here. The copy of b.wav does not
                // wait for it and runs to its end.
                if (staged.size() == 2)
                    QMetaObject::invokeMethod(target, [target] { target->cancelAudioImport(); }, Qt::QueuedConnection);
            }
            return 0;
        });
        session->importAudio({a, b, c});
        waitFor([&] { return !session->isImportingAudio(); });
    }
    settle();
    // a.wav and b.wav are kept; the copy of c.wav was never begun.
    ASSERT_EQ(session->audioLibrary().items.size(), 2u);
    EXPECT_TRUE(session->audioLibrary().items[0].info);
    EXPECT_FALSE(session->audioLibrary().items[1].info) << "the copy was kept, not inspected";
    EXPECT_EQ(message(), QStringLiteral("Import stopped · copied originals retained"));
    EXPECT_EQ(savedDocument().audioLibrary->items.size(), 2u);
    EXPECT_FALSE(session->hasAudioImportTask());
}

TEST_F(AudioImports, TheCachedWaveformIsUsedUnlessForced) {
    importAndWait({wavOutside(QStringLiteral("x.wav"), 70000)});
    // Copies, not references: the session they come from is destroyed a few lines down.
    const ZaveAudioItem item = session->audioLibrary().items[0];
    const ZaveAsset asset = session->assets()[0];
    const ZaveWaveform first = session->waveforms().value(asset.id);
    // 70000 frames come back as 2048 peaks, so the waveform is a summary far shorter than the
    // audio.
    ASSERT_EQ(first.peaks.size(), 2048u);

    // A new session reads the cache without decoding.
    session.reset();
    start(silentEngines());
    testsupport::await(session->loadSavedMusic());
    settle();
    // Loading the saved music brings back no waveforms; loadWaveform fetches one when asked.
    EXPECT_TRUE(session->waveforms().isEmpty());
    testsupport::await(session->loadWaveform(asset.id));
    EXPECT_EQ(session->waveforms().value(asset.id), first);

    // A forced inspection decodes again and reports progress.
    session->inspectAudio(item.id);
    // The flag is up as soon as inspectAudio returns. This is what lets the second call be refused
    // and keeps the wait below from ending at once.
    EXPECT_TRUE(session->isImportingAudio());
    session->inspectAudio(item.id); // refused while one runs
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_DOUBLE_EQ(session->audioImportProgress(), 1.0);
    EXPECT_EQ(message(), QStringLiteral("Audio ready · original preserved"));

    // A damaged cache file is decoded around, never trusted.
    files::writeAtomically(path(QStringLiteral("Waveforms/") + common::uuids::lower(asset.id) + QStringLiteral(".json")),
                           "{\"version\":2}");
    // A fresh session holds no waveform in memory, so loadWaveform has to go to the damaged file.
    session.reset();
    start(silentEngines());
    testsupport::await(session->loadSavedMusic());
    settle();
    testsupport::await(session->loadWaveform(asset.id));
    // The damaged file gives no entry at all, not an empty or partial waveform.
    EXPECT_FALSE(session->waveforms().contains(asset.id));
}

TEST_F(AudioImports, AnImportCutShortIsFinishedAtTheNextStart) {
    const QString song = wavOutside(QStringLiteral("song.wav"));
    // The save after the copy fails: the original and its journal stay.
    {
        files::InjectedFaults faults([](files::FileCall call, const QString& p) {
            // The document is put in place by a rename, so failing that one call stops the save
            // while the copy and its journal, written under other names, succeed. The earlier
            // document is left as it was.
            return call == files::FileCall::rename && p.endsWith(QStringLiteral("zave.json")) ? EIO : 0;
        });
        importAndWait({song});
    }
    EXPECT_EQ(message(), QStringLiteral("Original preserved · library save needs retry"));
    ASSERT_EQ(entries(QStringLiteral("AudioImports")).size(), 1);
    // Read before the session goes, to show that the next start recovers this very asset and does
    // not copy the song again under a new id.
    const QUuid assetID = session->assets()[0].id;

    // The injected fault ended with its block, so this start is able to save what it recovers.
    session.reset();
    start(silentEngines());
    testsupport::await(session->loadSavedMusic());
    settle();
    ASSERT_EQ(session->audioLibrary().items.size(), 1u);
    EXPECT_EQ(session->audioLibrary().items[0].assetID, assetID);
    // Recovery registers the original but does not decode it; the message asks for an inspection
    // instead.
    EXPECT_FALSE(session->audioLibrary().items[0].info);
    EXPECT_EQ(message(), QStringLiteral("Recovered originals · inspect audio to prepare playback"));
    // The journal is cleared now that the recovered item is in the saved document.
    EXPECT_EQ(entries(QStringLiteral("AudioImports")), QStringList());
    EXPECT_EQ(savedDocument().audioLibrary->items.size(), 1u);
}

TEST_F(AudioImports, ItemEditsThatBreakTheLibraryAreDropped) {
    importAndWait({wavOutside(QStringLiteral("x.wav"))});
    const QUuid id = session->audioLibrary().items[0].id;
    session->editAudioItem(id, [](ZaveAudioItem& item) { item.title = QStringLiteral("Renamed"); });
    EXPECT_EQ(session->audioLibrary().items[0].title, QStringLiteral("Renamed"));
    const ZaveAudioLibrary before = session->audioLibrary();
    session->editAudioItem(id, [](ZaveAudioItem& item) {
        // The file lasts 4000 / 8000 = 0.5 s, so a region that runs to 10 lies far past its end.
        item.regions.push_back({QUuid::createUuid(), QStringLiteral("Past the end"), 0, 10, std::nullopt});
    });
    // The whole library is compared: an edit that breaks a rule is dropped entirely, not trimmed
    // to fit.
    EXPECT_EQ(session->audioLibrary(), before);
    session->editAudioItem(id, [&](ZaveAudioItem& item) { item.removedAt = clock.now(); });
    // Removal is a mark with a time; the item keeps its place in the list.
    EXPECT_TRUE(session->audioLibrary().items[0].removedAt);
}

// A re-inspection replaces only the facts: title, note and kept slices stay, a failed one keeps
// the earlier facts beside its reason, and the next good one clears the reason. Each is saved.
TEST_F(AudioImports, ReinspectingKeepsTheSlicesAndNamesAndAFailureKeepsTheFacts) {
    importAndWait({wavOutside(QStringLiteral("x.wav"))});
    const QUuid id = session->audioLibrary().items[0].id;
    session->editAudioItem(id, [](ZaveAudioItem& item) {
        item.title = QStringLiteral("Groove");
        item.note = QStringLiteral("bar two");
    });
    // The slice from 0.1 to 0.3 lies within the half-second file, so it is accepted.
    session->keepAudioSlice({QUuid::createUuid(), QStringLiteral("Kick"), 0.1, 0.3, ZaveStemRole::drums}, id);
    settle();
    // The baseline for the rest of the test, copied so that the inspections below cannot change
    // it.
    const ZaveAudioItem kept = session->audioLibrary().items[0];
    ASSERT_EQ(kept.regions.size(), 1u);
    ASSERT_TRUE(kept.info);
    const auto reinspect = [&] {
        session->inspectAudio(id);
        waitFor([&] { return !session->isImportingAudio(); });
        settle();
    };

    reinspect();
    EXPECT_EQ(message(), QStringLiteral("Audio ready · original preserved"));
    // Equality of the whole item covers title, note, slice and facts at once.
    EXPECT_EQ(session->audioLibrary().items[0], kept);
    EXPECT_EQ(savedDocument().audioLibrary->items[0], kept);

    const QString stored = path(QStringLiteral("Assets/") + session->assets()[0].internalFilename());
    const QByteArray original = contents(stored);
    // Overwrites the store's own copy, because that is what an inspection reads; the picked file
    // plays no part after the import.
    files::writeAtomically(stored, "no longer audio");
    reinspect();
    const ZaveAudioItem failed = session->audioLibrary().items[0];
    ASSERT_TRUE(failed.inspectionError);
    EXPECT_TRUE(failed.inspectionError->startsWith(QStringLiteral("Inspection unavailable · ")));
    EXPECT_EQ(message(), *failed.inspectionError);
    // The earlier facts stay in use while the reason stands beside them, so one failed read does
    // not cost the item its length or its slices.
    EXPECT_EQ(failed.info, kept.info) << "a failed re-inspection keeps the earlier facts";
    EXPECT_EQ(failed.regions, kept.regions);
    EXPECT_EQ(failed.title, kept.title);
    EXPECT_EQ(savedDocument().audioLibrary->items[0], failed);

    // With the original bytes back, the next inspection must give exactly the baseline item, with
    // no reason left on it.
    files::writeAtomically(stored, original);
    reinspect();
    EXPECT_EQ(session->audioLibrary().items[0], kept) << "a good inspection clears the reason";
    EXPECT_EQ(savedDocument().audioLibrary->items[0], kept);
}

// Cancelling says it stops after the current copy only while a batch runs.
TEST_F(AudioImports, CancellingSaysSoOnlyWhileABatchRuns) {
    importAndWait({wavOutside(QStringLiteral("a.wav"))});
    ASSERT_EQ(message(), QStringLiteral("Audio ready · original preserved"));
    // The batch is already over, so the cancel must leave its result message standing.
    session->cancelAudioImport();
    EXPECT_EQ(message(), QStringLiteral("Audio ready · original preserved"));

    session->importAudio({wavOutside(QStringLiteral("b.wav")), wavOutside(QStringLiteral("c.wav"))});
    // Follows importAudio with no event handling in between, so the batch cannot have finished and
    // at most its first copy is under way.
    session->cancelAudioImport();
    // Shown at once by the cancel; the closing message replaces it when the batch has really
    // stopped.
    EXPECT_EQ(message(), QStringLiteral("Stopping after the current copy · originals retained"));
    waitFor([&] { return !session->isImportingAudio(); });
    settle();
    EXPECT_EQ(message(), QStringLiteral("Import stopped · copied originals retained"));
    // One item from the start of the test and b.wav make two; c.wav was not copied.
    EXPECT_EQ(session->audioLibrary().items.size(), 2u) << "the copy under way was kept, the next was not made";
}

} // namespace
