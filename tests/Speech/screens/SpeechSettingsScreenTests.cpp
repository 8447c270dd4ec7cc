// The speech model settings section over a model store that downloads from a loopback HTTPS
// server, driven by objectName: download, pause and resume, the switch, repair of a damaged
// model and the way back to the platform's speech, with the store's sentences; screenshots in
// every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/Digest.h"
#include "SpeechScreenSupport.h"
#include "support/LoopbackHttps.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonSpeechFiles.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"
#include "Veltrane/Speech/screens/LessonSpeechSettingsModel.h"
#include "Veltrane/Style/ZaveAppearance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>

using namespace testsupport;
using Theme = ZaveConsoleTheme;
using Fault = LoopbackHttps::Fault;
using speechscreens::findShown;

namespace {

// The tests compare these sentences whole with the text of speech.message, so a change of wording
// in the store has to be repeated here.
const QString kModelReady = QStringLiteral("Enhanced English transcription is ready. Recordings stay on this device.");
const QString kPaused = QStringLiteral("Download paused. Click Download to continue. Completed files are kept.");
const QString kRepair = QStringLiteral("Speech files need repair. Download again; your recordings are unchanged.");

// Each test gets its own temporary directory, certificate and server. The constructor prepares
// only the server, the settings and the manifest; store and scene stay null until showSection(),
// so a test calls that before any helper that reads them. A test that wants another manifest
// changes it before that call.
class SpeechSettingsScreen : public testsupport::ScreenTest<::testing::Test> {
protected:
    SpeechSettingsScreen() {
        // QSettings outlives the fixture, so a choice left by an earlier run would otherwise
        // decide how the switch starts.
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        // Three small files served at /model/.
        EXPECT_TRUE(server.listen());
        // The URL carries the server's port, so this has to follow listen().
        QSettings().setValue(QLatin1String(LessonOfflineModelStore::baseURLKey),
                             QStringLiteral("https://127.0.0.1:%1/model").arg(server.port()));
        // root() repeats this version as its last directory; change both together.
        manifest.version = QStringLiteral("base-en-v1");
        // The sizes add up to 5000 bytes, and the pause test depends on their proportions and
        // order: the first file alone is 3000 of 5000, or 60%.
        for (const auto& [path, bytes] : std::initializer_list<std::pair<QString, QByteArray>>{
                 {QStringLiteral("model/en-us/mdef"), QByteArray(3000, 'm')},
                 {QStringLiteral("model/en-us.lm.bin"), QByteArray(1000, 'l')},
                 {QStringLiteral("tokenizer/cmudict-en-us.dict"), QByteArray(1000, 'd')}}) {
            // Only the file name goes into the URL, while the installed path keeps its
            // directories: model/en-us/mdef is requested as /model/mdef. Two entries with the same
            // file name would therefore overwrite each other in server.files.
            const QString url = QFileInfo(path).fileName();
            // Size and hash come from the very bytes the server hands out, so an undisturbed
            // transfer matches the manifest.
            manifest.files.push_back({path, url, bytes.size(), common::digest::sha256Hex(bytes)});
            server.files.insert(QStringLiteral("/model/") + url, bytes);
        }
    }
    ~SpeechSettingsScreen() override {
        // The section holds a plain pointer to the store, so the scene goes first. The settings
        // are removed last, so that no later test inherits a URL whose server has stopped.
        scene.reset();
        server.stop();
        store.reset();
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        QSettings().remove(QLatin1String(LessonOfflineModelStore::baseURLKey));
    }

    // A store as a new run of the app makes it, and the section on it.
    void showSection() {
        // On a second call the old scene still points to the old store, which is destroyed when
        // the new one is assigned below; the scene has to be gone by then. Files under root() and
        // the settings stay, which is what makes the call act like a restart.
        scene.reset();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the list of authorities instead of adding to it: the server's own
        // certificate is the only root in this configuration.
        tls.setCaCertificates({identity.certificate});
        LessonOfflineModelStore::Options options;
        options.root = root();
        options.manifest = manifest;
        options.tls = tls;
        // A silent server holds a transfer until the test pauses it.
        options.requestTimeout = std::chrono::minutes(5);
        store = std::make_unique<LessonOfflineModelStore>(options);
        scene = std::make_unique<QmlScene>(QStringLiteral(R"(
import QtQuick
import Veltrane.Style
import Veltrane.SpeechScreens
ZavePage {
    property alias store: section.store
    LessonSpeechSettingsSection { id: section }
})"),
                                           QSize(520, 640));
        // An ASSERT leaves only the function it stands in, and it needs a void return type; this
        // is why the helpers here return nothing.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The page loads without a store and receives it here through its alias, so settle() is
        // needed before anything is read from the section.
        scene->root()->setProperty("store", QVariant::fromValue<QObject*>(store.get()));
        scene->settle();
    }
    QString root() const { return m_dir.filePath(QStringLiteral("LessonOfflineSpeech/base-en-v1")); }

    bool shows(const QString& name) const { return tryItem(name) != nullptr; }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // The click is aimed at the item's place in the window, so scrolling has to be finished
        // first. The second settle() lets the section react before the caller looks at it.
        scrollIntoView(target);
        scene->settle();
        click(scene->window(), target);
        scene->settle();
    }
    void waitFor(const std::function<bool()>& done) {
        // Events are processed on this thread in short rounds for at most 30 seconds. The
        // condition is tried once more at the end, so one that comes true in the last round still
        // passes.
        QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scene->settle();
        }
        ASSERT_TRUE(done());
    }
    void waitUntilIdle() {
        // Idle says nothing of success: a finished, a paused and a refused download all end here,
        // so callers go on to check the message and the face.
        waitFor([&] { return !store->busy(); });
    }
    // Which of the three faces shows.
    QString face() const {
        // Names are joined in the order of this list, not of the layout. Comparing the whole
        // string also proves that the other listed controls are hidden.
        QStringList shown;
        for (const char* name : {"speech.progress", "speech.pause", "speech.enhancedEnabled", "speech.download",
                                 "speech.useApple"})
            if (shows(QString::fromUtf8(name)))
                shown.append(QString::fromUtf8(name));
        return shown.join(QLatin1Char(' '));
    }

    QTemporaryDir m_dir;
    // The server is built from the identity, so the identity has to be declared before it.
    SelfSigned identity = SelfSigned::make();
    LoopbackHttps server{identity};
    LessonSpeechAssetManifest manifest;
    std::unique_ptr<LessonOfflineModelStore> store;
};

} // namespace

TEST_F(SpeechSettingsScreen, downloadsOverHttpsThenTheSwitchChoosesTheModel) {
    showSection();
    EXPECT_EQ(face(), QStringLiteral("speech.download"));
    EXPECT_FALSE(shows(QStringLiteral("speech.message"))) << "no message line before the store has one";
    shootEveryTheme(QStringLiteral("settings-download"), QStringLiteral("speech.download"));

    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    // Requests follow the manifest's order, one for each file.
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/model/mdef"), QStringLiteral("/model/en-us.lm.bin"),
                                            QStringLiteral("/model/cmudict-en-us.dict")}));
    EXPECT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));
    EXPECT_TRUE(item(QStringLiteral("speech.enhancedEnabled"))->property("checked").toBool());
    EXPECT_EQ(text(QStringLiteral("speech.message")), kModelReady);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/ready")));
    shootEveryTheme(QStringLiteral("settings-ready"), QStringLiteral("speech.enhancedEnabled"));

    // Off: the switch stays, and so does the model.
    press(QStringLiteral("speech.enhancedEnabled"));
    EXPECT_FALSE(store->enabled());
    // A missing key would also read as false here; the check is that no true value remains.
    EXPECT_FALSE(QSettings().value(QLatin1String(LessonOfflineModelStore::enabledKey)).toBool());
    EXPECT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));
    EXPECT_FALSE(item(QStringLiteral("speech.enhancedEnabled"))->property("checked").toBool());
    EXPECT_TRUE(store->ready());
    press(QStringLiteral("speech.enhancedEnabled"));
    EXPECT_TRUE(store->enabled());
    EXPECT_TRUE(item(QStringLiteral("speech.enhancedEnabled"))->property("checked").toBool());

    // Every control is reachable by Tab and shows where focus is (in a new run: nothing clicked).
    showSection();
    // tabCycle marks a control that shows no focus with the prefix "no ring: ", which the loop
    // below looks for.
    const QStringList reached = tabCycle(*scene, 20);
    EXPECT_TRUE(reached.contains(QStringLiteral("speech.enhancedEnabled"))) << reached.join(QStringLiteral(", ")).toStdString();
    for (const QString& control : reached)
        EXPECT_FALSE(control.startsWith(QStringLiteral("no ring: "))) << control.toStdString();
}

TEST_F(SpeechSettingsScreen, aPausedDownloadResumesWithTheFilesItLacks) {
    // The second file's server never answers, so the download waits there until paused.
    server.faults.insert(QStringLiteral("/model/en-us.lm.bin"), Fault::silent);
    showSection();
    press(QStringLiteral("speech.download"));
    // The first file is complete and the silent one adds nothing, so the text stays at 3000 / 5000
    // = 60% until the pause.
    waitFor([&] { return text(QStringLiteral("speech.message")) == QStringLiteral("Downloading speech files \u00b7 60%"); });
    EXPECT_EQ(face(), QStringLiteral("speech.progress speech.pause"));
    EXPECT_DOUBLE_EQ(item(QStringLiteral("speech.progress"))->property("value").toDouble(), 0.6);
    shootEveryTheme(QStringLiteral("settings-downloading"), QStringLiteral("speech.pause"));

    press(QStringLiteral("speech.pause"));
    waitUntilIdle();
    EXPECT_EQ(text(QStringLiteral("speech.message")), kPaused);
    EXPECT_EQ(face(), QStringLiteral("speech.download"));
    EXPECT_FALSE(store->ready());
    // The finished file survives the pause with its full size and hash, which lets the next
    // download skip it.
    EXPECT_TRUE(LessonSpeechFiles::matches(root() + QStringLiteral("/model/en-us/mdef"), 3000, manifest.files[0].sha256));

    server.faults.clear();
    // With the log emptied, the list below holds only what the resumed download asked for.
    server.requests.clear();
    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/model/en-us.lm.bin"), QStringLiteral("/model/cmudict-en-us.dict")}));
    EXPECT_EQ(text(QStringLiteral("speech.message")), kModelReady);
    EXPECT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));
}

// A download running over an installed model shows only its progress and its pause: the
// switch goes while it runs and comes back when it is paused.
TEST_F(SpeechSettingsScreen, aDownloadOverAnInstalledModelHidesTheSwitchWhileItRuns) {
    showSection();
    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    ASSERT_TRUE(store->ready());
    ASSERT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));

    // The running store has already found the model ready; removing one file gives the next
    // download something to fetch. It is started directly because this face has no download
    // button.
    ASSERT_TRUE(QFile::remove(root() + QStringLiteral("/model/en-us.lm.bin")));
    server.faults.insert(QStringLiteral("/model/en-us.lm.bin"), Fault::silent);
    store->startDownload();
    waitFor([&] { return text(QStringLiteral("speech.message")).startsWith(QStringLiteral("Downloading speech files")); });
    ASSERT_TRUE(store->busy());
    EXPECT_EQ(face(), QStringLiteral("speech.progress speech.pause"));

    press(QStringLiteral("speech.pause"));
    waitUntilIdle();
    EXPECT_NE(face(), QStringLiteral("speech.progress speech.pause"));
}

TEST_F(SpeechSettingsScreen, aDamagedModelIsRepairedOrSwitchedOff) {
    showSection();
    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    ASSERT_TRUE(store->ready());

    // A later run finds a damaged file before using the model.
    QFile dict(root() + QStringLiteral("/tokenizer/cmudict-en-us.dict"));
    // ReadWrite does not truncate, so one byte is overwritten at the start: the file keeps its
    // 1000 bytes and only its hash gives the damage away.
    ASSERT_TRUE(dict.open(QIODevice::ReadWrite));
    dict.write("x");
    dict.close();
    showSection();
    // A new store still offers the switch, since the damage comes to light only in
    // validateInstalled() below.
    EXPECT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));
    EXPECT_THROW(await(store->validateInstalled()), LessonTranscriptionError);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("speech.message")), kRepair);
    EXPECT_EQ(face(), QStringLiteral("speech.download speech.useApple"));

    // A refused file leaves it damaged, and says why.
    server.faults.insert(QStringLiteral("/model/cmudict-en-us.dict"), Fault::status404);
    server.requests.clear();
    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    // The store's own sentence is followed by the error's description, which is taken from the
    // error type so that its format is not repeated here. The refused request is reported as a
    // failed verification.
    EXPECT_EQ(text(QStringLiteral("speech.message")),
              QStringLiteral("Download could not finish. Completed files are kept. ") +
                  LessonTranscriptionError::failed(QStringLiteral("A speech file failed verification. Please retry the download."))
                      .description());
    EXPECT_EQ(face(), QStringLiteral("speech.download speech.useApple"));

    // The repair fetches only the damaged file.
    server.faults.clear();
    server.requests.clear();
    press(QStringLiteral("speech.download"));
    waitUntilIdle();
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/model/cmudict-en-us.dict")});
    EXPECT_EQ(text(QStringLiteral("speech.message")), kModelReady);
    EXPECT_EQ(face(), QStringLiteral("speech.enhancedEnabled"));

    // Damaged again: back to the platform's speech instead.
    ASSERT_TRUE(dict.open(QIODevice::ReadWrite));
    // The repair restored the file, so this damages its first byte anew, again without changing
    // the size.
    dict.write("y");
    dict.close();
    showSection();
    EXPECT_THROW(await(store->validateInstalled()), LessonTranscriptionError);
    scene->settle();
    press(QStringLiteral("speech.useApple"));
    EXPECT_FALSE(store->enabled());
    // Unlike switching off an intact model, which keeps the switch on show, leaving a damaged one
    // leads back to the plain download button.
    EXPECT_EQ(face(), QStringLiteral("speech.download"));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/ready"))) << "switching off keeps the files";
}

// A megabyte is 1,000,000 bytes here and halves round up: 36,499,999 gives 36 and 36,500,000 gives
// 37. Below 500,000 the text avoids "about 0 MB", and zero bytes give an empty text.
TEST(SpeechDownloadSize, IsSaidInWholeMegabytesToTheNearest) {
    const std::pair<qint64, const char*> rows[] = {
        {0, ""},
        {1, "less than 1 MB"},
        {499'999, "less than 1 MB"},
        {500'000, "about 1 MB"},
        {36'499'999, "about 36 MB"},
        {36'500'000, "about 37 MB"},
    };
    for (const auto& [bytes, said] : rows)
        EXPECT_EQ(LessonSpeechSettingsModel::sizeText(bytes), QString::fromUtf8(said)) << bytes;
}

TEST_F(SpeechSettingsScreen, theCaptionGivesTheSizeOfWhatTheDownloadFetches) {
    // Files of 36.5 MB in all, listed but never fetched here.
    manifest.files = {{QStringLiteral("model/en-us/mdef"), QStringLiteral("mdef"), 30'000'000, QString(64, 'a')},
                      {QStringLiteral("model/en-us.lm.bin"), QStringLiteral("en-us.lm.bin"), 6'500'000, QString(64, 'b')}};
    showSection();
    EXPECT_TRUE(text(QStringLiteral("speech.about")).startsWith(QStringLiteral("An optional download of about 37 MB: ")))
        << text(QStringLiteral("speech.about")).toStdString();
    EXPECT_FALSE(text(QStringLiteral("speech.about")).contains(QStringLiteral("Apple")));

    // The app's own list: the size follows whatever the bundled manifest lists.
    std::int64_t bundled = 0;
    for (const auto& file : LessonSpeechAssetManifest::bundled().files)
        bundled += file.bytes;
    // Without this, an empty list would let the comparison below pass as 0 equal to 0.
    ASSERT_GT(bundled, 1'000'000);
    LessonOfflineModelStore::Options options;
    options.root = root();
    // No manifest is set in these options, so the store falls back on its default. Nothing is
    // installed under root() in this test, so the whole list still counts as to be downloaded.
    LessonOfflineModelStore app(options);
    EXPECT_EQ(app.downloadBytes(), bundled);
}
