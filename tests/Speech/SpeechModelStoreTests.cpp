// The downloadable speech model: its manifest's checks, the file fingerprint and match test,
// and the store's download from the Debian folder and over loopback HTTPS, with every refusal.

#include "support/TestSupport.h"

#include "Common/Digest.h"
#include "Common/Json.h"
#include "support/LoopbackHttps.h"
#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonSpeechAssetManifest.h"
#include "Veltrane/Speech/LessonSpeechFiles.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;
using File = LessonSpeechAssetManifest::File;
using Fault = LoopbackHttps::Fault;

namespace {

// Serves where only the form of a digest counts; no test here expects a file to match it.
const QString kSha = QStringLiteral("9f8058c107ebbc42abef6d39c67c6aedbcf60ac371332e550994e12a0392cb02");
// Ends in a space because the reason for the failure follows directly.
const QString kCouldNot = QStringLiteral("Download could not finish. Completed files are kept. ");
// Taken from the error's own description(), so the expected text includes whatever that adds
// around the detail and follows it when the wording changes.
const QString kVerification = LessonTranscriptionError::failed(
                                  QStringLiteral("A speech file failed verification. Please retry the download."))
                                  .description();

// Creates missing folders and replaces earlier contents, since WriteOnly truncates. The file is
// closed when f goes out of scope, so it is complete on return. Handing the bytes back lets a test
// write a file and keep its contents for the digest in one statement.
QByteArray write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return bytes;
}

// Size and digest come from the same bytes, so the entry fits a file that holds exactly these.
File entry(const QString& path, const QByteArray& bytes, const QString& url) {
    return {path, url, bytes.size(), common::digest::sha256Hex(bytes)};
}

} // namespace

TEST(LessonSpeechAssetManifest, checksEveryEntry) {
    const File good{QStringLiteral("model/en-us/mdef"), QStringLiteral("en-us/mdef"), 10, kSha};
    struct Case {
        const char* what;
        File file;
        bool valid;
    };
    // Copies the good entry and applies one change, so a refused row can be blamed on that change
    // alone.
    auto with = [&](auto change) {
        File f = good;
        change(f);
        return f;
    };
    // The rows spell out the rules. A path starts with model/ or tokenizer/ in lower case and
    // holds no two dots in a row, not even inside a name. An address is relative and stays below
    // the base. The size runs from 1 to 199,999,999 bytes, and a digest of the right length may
    // use either case of hex digits.
    const Case cases[] = {
        {"good", good, true},
        {"tokenizer", with([](File& f) { f.path = QStringLiteral("tokenizer/d.dict"); }), true},
        {"dots in a name", with([](File& f) { f.path = QStringLiteral("model/a..b"); }), false},
        {"dots as a folder", with([](File& f) { f.path = QStringLiteral("model/../x"); }), false},
        {"absolute path", with([](File& f) { f.path = QStringLiteral("/model/x"); }), false},
        {"other folder", with([](File& f) { f.path = QStringLiteral("weights/x"); }), false},
        {"capital folder", with([](File& f) { f.path = QStringLiteral("Model/x"); }), false},
        {"address with a scheme", with([](File& f) { f.url = QStringLiteral("https://host/x"); }), false},
        {"address of another host", with([](File& f) { f.url = QStringLiteral("//evil.example/x"); }), false},
        {"address above the base", with([](File& f) { f.url = QStringLiteral("../x"); }), false},
        {"rooted address", with([](File& f) { f.url = QStringLiteral("/etc/passwd"); }), false},
        {"no address", with([](File& f) { f.url.clear(); }), false},
        {"zero bytes", with([](File& f) { f.bytes = 0; }), false},
        {"negative bytes", with([](File& f) { f.bytes = -1; }), false},
        {"too large", with([](File& f) { f.bytes = 200'000'000; }), false},
        {"one byte", with([](File& f) { f.bytes = 1; }), true},
        {"largest", with([](File& f) { f.bytes = 199'999'999; }), true},
        {"short digest", with([](File& f) { f.sha256.chop(1); }), false},
        {"long digest", with([](File& f) { f.sha256 += QLatin1Char('a'); }), false},
        {"not hex", with([](File& f) { f.sha256[3] = QLatin1Char('g'); }), false},
        {"upper-case hex", with([](File& f) { f.sha256 = f.sha256.toUpper(); }), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LessonSpeechAssetManifest::entryIsValid(c.file), c.valid) << c.what;

    // A manifest needs more than valid entries: the one known version, at least one file and no
    // path listed twice.
    LessonSpeechAssetManifest m{QStringLiteral("base-en-v1"), {good}};
    EXPECT_TRUE(m.isValid());
    m.version = QStringLiteral("base-en-v2");
    EXPECT_FALSE(m.isValid());
    EXPECT_FALSE((LessonSpeechAssetManifest{QStringLiteral("base-en-v1"), {}}.isValid()));
    File twin = good;
    EXPECT_FALSE((LessonSpeechAssetManifest{QStringLiteral("base-en-v1"), {good, twin}}.isValid()));
    // Paths are compared by exact case, so mdef and MDEF count as two files. The twin still shares
    // its address and digest with the first entry, which is allowed.
    twin.path = QStringLiteral("model/en-us/MDEF");
    EXPECT_TRUE((LessonSpeechAssetManifest{QStringLiteral("base-en-v1"), {good, twin}}.isValid()));

    // Decoding: a missing key fails, other keys are ignored; invalid content is refused.
    EXPECT_THROW(LessonSpeechAssetManifest::parse(R"({"version":"base-en-v1"})"), common::DecodingError);
    // The size is given as text here, which fails as a type error before the entry's content is
    // judged.
    EXPECT_THROW(LessonSpeechAssetManifest::parse(
                     R"({"version":"base-en-v1","files":[{"path":"model/a","url":"a","bytes":"1","sha256":"x"}]})"),
                 common::DecodingError);
    // This JSON has the right shape, with an unknown key that is ignored, so decoding succeeds and
    // the empty file list is refused afterwards. That refusal has a different exception type from
    // the decoding failures above.
    try {
        LessonSpeechAssetManifest::parse(R"({"version":"base-en-v1","files":[],"extra":1})");
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Speech download information is invalid."));
    }
}

TEST(LessonSpeechAssetManifest, theBundledOneListsDebiansEnglishModel) {
    const LessonSpeechAssetManifest m = LessonSpeechAssetManifest::bundled();
    EXPECT_EQ(m.version, QStringLiteral("base-en-v1"));
    // Joining a file's url to this folder gives its source, so the test reads and hashes the
    // installed model files and fails when one is missing or differs from the manifest.
    const QString debian = platform::SpeechModel::debianEnglishFolder();
    for (const File& f : m.files)
        EXPECT_TRUE(LessonSpeechFiles::matches(debian + QLatin1Char('/') + f.url, f.bytes, f.sha256))
            << f.path.toStdString();
}

TEST(LessonSpeechFiles, fingerprintsAndMatchesFiles) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    write(empty, {});
    // The expected value is the SHA-256 of no bytes at all, so an empty file has a digest and is
    // not an error.
    EXPECT_EQ(LessonSpeechFiles::digest(empty),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // Exactly one block long: hashed whole, the loop ends at the empty read.
    const QString block = dir.filePath(QStringLiteral("block"));
    const QByteArray mib = write(block, QByteArray(1 << 20, 'x'));
    EXPECT_EQ(LessonSpeechFiles::digest(block), common::digest::sha256Hex(mib));
    EXPECT_TRUE(LessonSpeechFiles::matches(block, mib.size(), common::digest::sha256Hex(mib)));
    // The digest is right and only the size is off by one: both must fit.
    EXPECT_FALSE(LessonSpeechFiles::matches(block, mib.size() + 1, common::digest::sha256Hex(mib)));
    write(block, QByteArray((1 << 20) - 1, 'x'));
    EXPECT_FALSE(LessonSpeechFiles::matches(block, mib.size(), common::digest::sha256Hex(mib)));
    // Same size, other content, so only the digest can tell the difference.
    write(block, QByteArray(1 << 20, 'y'));
    EXPECT_FALSE(LessonSpeechFiles::matches(block, mib.size(), common::digest::sha256Hex(mib)));
    // A missing file is simply no match; nothing is thrown.
    EXPECT_FALSE(LessonSpeechFiles::matches(dir.filePath(QStringLiteral("missing")), 1, kSha));
    // The flag is set before the call, so the cancellation does not depend on how fast the file is
    // read.
    std::atomic<bool> cancel{true};
    EXPECT_THROW(LessonSpeechFiles::digest(block, &cancel), common::CancellationError);

    // A protected folder is owner-only and tagged for backups to skip, again when it exists.
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    LessonSpeechFiles::protectedDirectory(folder);
    LessonSpeechFiles::protectedDirectory(folder);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    QFile tag(folder + QStringLiteral("/CACHEDIR.TAG"));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    // Backup tools that know the CACHEDIR.TAG convention look for this signature at the start of
    // the file. Text after it is free, hence startsWith.
    EXPECT_TRUE(tag.readAll().startsWith("Signature: 8a477f597d28d172789f06886806bc55"));
}

namespace {

// Gives each test its own model folder and a loopback HTTPS server with its own certificate. The
// store also reads application settings, which outlive a test, so they are cleared on both sides.
// A test that downloads over HTTPS calls serve() before store(), because store() copies the
// manifest that serve() fills in.
class SpeechModelStore : public ::testing::Test {
protected:
    // Clearing before the test as well covers a run that ended before TearDown and left its
    // settings behind.
    void SetUp() override {
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        QSettings().remove(QLatin1String(LessonOfflineModelStore::baseURLKey));
    }
    void TearDown() override {
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        QSettings().remove(QLatin1String(LessonOfflineModelStore::baseURLKey));
    }

    // Three small files served at /model/.
    void serve() {
        // The port is known only once the server listens, so this comes before the address is
        // stored.
        ASSERT_TRUE(server.listen());
        QSettings().setValue(QLatin1String(LessonOfflineModelStore::baseURLKey),
                             QStringLiteral("https://127.0.0.1:%1/model").arg(server.port()));
        // The sizes add up to 5000 bytes with 3000 in the first file, which gives a progress of
        // exactly 60% once that file is done.
        const QList<std::pair<QString, QByteArray>> files = {
            {QStringLiteral("model/en-us/mdef"), QByteArray(3000, 'm')},
            {QStringLiteral("model/en-us.lm.bin"), QByteArray(1000, 'l')},
            {QStringLiteral("tokenizer/cmudict-en-us.dict"), QByteArray(1000, 'd')},
        };
        manifest.version = QStringLiteral("base-en-v1");
        for (const auto& [path, bytes] : files) {
            // The address is the bare file name, so it differs from the place on disk:
            // model/en-us/mdef is requested as /model/mdef. Faults and request lists use the
            // server's form.
            const QString url = QFileInfo(path).fileName();
            manifest.files.push_back(entry(path, bytes, url));
            server.files.insert(QStringLiteral("/model/") + url, bytes);
        }
    }
    std::unique_ptr<LessonOfflineModelStore> store(std::chrono::milliseconds requestTimeout = std::chrono::seconds(20)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The server's certificate is self-signed, so the handshake would fail unless this
        // certificate is accepted as an authority. Only this configuration changes; the default
        // one is left alone.
        tls.setCaCertificates({identity.certificate});
        LessonOfflineModelStore::Options options;
        options.root = root();
        options.manifest = manifest;
        options.tls = tls;
        options.requestTimeout = requestTimeout;
        return std::make_unique<LessonOfflineModelStore>(options);
    }
    // Stores made in one test share this folder, so a later one finds what an earlier one
    // downloaded.
    QString root() const { return m_dir.filePath(QStringLiteral("LessonOfflineSpeech/base-en-v1")); }
    // No message and an empty message look the same here.
    QString message(LessonOfflineModelStore& s) const { return s.message().value_or(QString()); }
    // A download whose files are all in place may end before startDownload returns, so the
    // end is counted rather than the busy state looked at in between.
    void download(LessonOfflineModelStore& s) {
        // The spy is connected before the start, or an end signalled inside startDownload() would
        // be missed.
        QSignalSpy ended(&s, &LessonOfflineModelStore::downloadEnded);
        s.startDownload();
        testsupport::await(s.untilIdle());
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(s.busy());
    }

    QTemporaryDir m_dir;
    // The order of these two members matters: the server is constructed from the identity, and
    // members are initialised in the order of their declaration.
    SelfSigned identity = SelfSigned::make();
    LoopbackHttps server{identity};
    LessonSpeechAssetManifest manifest;
};

} // namespace

TEST_F(SpeechModelStore, downloadsFromDebiansFolderByDefault) {
    // SetUp removed the address setting, so this is the built-in default. The slash at the end
    // makes the last folder count when a relative file name is resolved against it.
    EXPECT_EQ(LessonOfflineModelStore::baseURL(),
              QUrl::fromLocalFile(platform::SpeechModel::debianEnglishFolder() + QLatin1Char('/')));
    // Neither a manifest nor a TLS configuration is given, so the store's own defaults are what
    // this test runs on.
    LessonOfflineModelStore::Options options;
    options.root = root();
    LessonOfflineModelStore s(options);
    EXPECT_FALSE(s.ready());
    EXPECT_FALSE(s.enabled());
    // With nothing installed the check fails with advice to download, a different text from the
    // repair message for damaged files further down. FAIL() catches the case where nothing is
    // thrown.
    try {
        testsupport::await(s.validateInstalled());
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Download enhanced transcription in Account & wrap-ups, or switch back "
                                             "to built-in speech. Recording retained."));
    }
    download(s);
    EXPECT_EQ(message(s), QStringLiteral("Enhanced English transcription is ready. Recordings stay on this device."));
    EXPECT_TRUE(s.ready());
    EXPECT_TRUE(s.enabled());
    EXPECT_EQ(s.progress(), 1.0);
    // The marker holds the version and nothing else, not even a line end.
    EXPECT_EQ(testsupport::readFile(root() + QStringLiteral("/ready")), QByteArray("base-en-v1"));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/CACHEDIR.TAG")));
    // The downloaded layout must also be one that the recogniser's side accepts as a model, not
    // just one that the store is content with.
    EXPECT_TRUE(platform::SpeechModel::inBundle(root()).isInstalled());
    EXPECT_EQ(testsupport::await(s.validateInstalled()), root());

    // A new run reads the marker; a damaged file is found before use and asks for repair.
    LessonOfflineModelStore later(options);
    EXPECT_TRUE(later.ready());
    // ReadWrite does not truncate, so the write replaces the first byte and the size stays the
    // same. Only the digest can reveal this damage, while the marker still names the right
    // version.
    QFile dict(root() + QStringLiteral("/tokenizer/cmudict-en-us.dict"));
    ASSERT_TRUE(dict.open(QIODevice::ReadWrite));
    dict.write("x");
    dict.close();
    const QString repair = QStringLiteral("Speech files need repair. Download again; your recordings are unchanged.");
    try {
        testsupport::await(later.validateInstalled());
        FAIL();
    } catch (const LessonTranscriptionError& e) {
        EXPECT_EQ(e.detail(), repair);
    }
    // The failed check also withdraws the ready state that the marker had given this store.
    EXPECT_FALSE(later.ready());
    EXPECT_EQ(message(later), repair);
    // Switching the model off keeps its files.
    later.setEnabled(false);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/ready")));
}

TEST_F(SpeechModelStore, aMarkerWithALineEndIsNotReady) {
    // The comparison with the version is byte for byte: one line feed more and the marker does not
    // count.
    write(root() + QStringLiteral("/ready"), "base-en-v1\n");
    LessonOfflineModelStore::Options options;
    options.root = root();
    EXPECT_FALSE(LessonOfflineModelStore(options).ready());
}

TEST_F(SpeechModelStore, downloadsOverHttpsAndResumesWithTheMissingFiles) {
    serve();
    auto s = store();
    std::vector<QString> messages;
    // Messages are collected as they change, because the progress texts are replaced by the final
    // one before download() returns.
    QObject::connect(s.get(), &LessonOfflineModelStore::messageChanged, [&] { messages.push_back(message(*s)); });
    // The server goes away in the middle of the second file.
    server.faults.insert(QStringLiteral("/model/en-us.lm.bin"), Fault::stopAfterHeaders);
    download(*s);
    EXPECT_TRUE(message(*s).startsWith(kCouldNot)) << message(*s).toStdString();
    EXPECT_FALSE(s->ready());
    // The file finished before the failure stays at its final place and is whole, which is what
    // makes a later resume possible.
    EXPECT_TRUE(LessonSpeechFiles::matches(root() + QStringLiteral("/model/en-us/mdef"), 3000,
                                           manifest.files[0].sha256));
    // The interrupted file does not appear under its final name, so a partial file cannot pass for
    // a model file.
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/model/en-us.lm.bin")));
    EXPECT_EQ(messages[0], QStringLiteral("Preparing the download\u2026"));
    EXPECT_EQ(messages[1], QStringLiteral("Downloading speech files \u00b7 0%"));
    // One of three files is done, but the share counts bytes: 3000 of 5000.
    EXPECT_EQ(messages[2], QStringLiteral("Downloading speech files \u00b7 60%"));
    // No temporary file is left beside the model files.
    EXPECT_TRUE(QDir(root() + QStringLiteral("/model")).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".download")).isEmpty());

    // Served again: only the missing files are fetched.
    server.faults.clear();
    // Cleared so that the list below shows the second run's requests alone.
    server.requests.clear();
    ASSERT_TRUE(server.listen());
    // The port may be a new one. The address now ends in a slash, while serve() wrote it without,
    // and both forms must lead to the same file addresses. The same store is used on, so it has to
    // take the address up at the next start.
    QSettings().setValue(QLatin1String(LessonOfflineModelStore::baseURLKey),
                         QStringLiteral("https://127.0.0.1:%1/model/").arg(server.port()));
    download(*s);
    EXPECT_EQ(message(*s), QStringLiteral("Enhanced English transcription is ready. Recordings stay on this device."));
    // The missing files come in the manifest's order, and mdef is not asked for again because it
    // still matches.
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/model/en-us.lm.bin"), QStringLiteral("/model/cmudict-en-us.dict")}));
    EXPECT_TRUE(s->ready());

    // Everything in place: nothing is fetched, the marker is written again.
    server.requests.clear();
    QFile::remove(root() + QStringLiteral("/ready"));
    download(*s);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/ready")));
}

TEST_F(SpeechModelStore, refusesWhatDoesNotMatch) {
    serve();
    struct Case {
        Fault fault;
        bool verificationSentence; // else any transfer error
    };
    // The first three faults end in the verification sentence. A truncated body breaks the
    // transfer itself, so only the start of its message is compared. The rounds share one folder:
    // mdef is fetched in the first and found in place afterwards.
    for (const Case& c : {Case{Fault::status404, true}, Case{Fault::status206, true}, Case{Fault::wrongBody, true},
                          Case{Fault::truncate, false}}) {
        // The first file is in place already; the second one's fault ends the download.
        write(root() + QStringLiteral("/model/en-us.lm.bin"), "old");
        // Assigning replaces the whole map, so the fault of the round before is gone.
        server.faults = {{QStringLiteral("/model/en-us.lm.bin"), c.fault}};
        auto s = store();
        // A finished download switches the model on, so it is switched off first; if it is still
        // off afterwards, the failure did not enable it.
        s->setEnabled(false);
        download(*s);
        if (c.verificationSentence)
            EXPECT_EQ(message(*s), kCouldNot + kVerification) << int(c.fault);
        else
            EXPECT_TRUE(message(*s).startsWith(kCouldNot)) << message(*s).toStdString();
        // The destination keeps what it held; nothing else changes.
        EXPECT_EQ(testsupport::readFile(root() + QStringLiteral("/model/en-us.lm.bin")), QByteArray("old"));
        EXPECT_FALSE(s->ready());
        EXPECT_FALSE(s->enabled());
    }
}

TEST_F(SpeechModelStore, aServerThatNeverAnswersTimesOutAndAPauseKeepsFiles) {
    serve();
    server.faults = {{QStringLiteral("/model/mdef"), Fault::silent}};
    // 300 ms in place of the 20 s default keeps the wait for the timeout short.
    auto s = store(std::chrono::milliseconds(300));
    download(*s);
    EXPECT_EQ(message(*s), kCouldNot + QStringLiteral("The download timed out."));

    server.requests.clear();
    // This store has the long default timeout, and the server still holds back its answer for
    // mdef. The download therefore hangs in its first file and cannot end by itself before the
    // pause.
    auto paused = store();
    paused->startDownload();
    paused->startDownload(); // a second start while busy does nothing
    // Waiting until the request has reached the server makes sure that the pause meets a transfer
    // under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server.requests.isEmpty(); }));
    paused->pauseDownload();
    testsupport::await(paused->untilIdle());
    EXPECT_EQ(message(*paused), QStringLiteral("Download paused. Click Download to continue. Completed files are kept."));
    // One request in all: the second start opened no second transfer, and the pause did not let
    // the download go on to the next file.
    EXPECT_EQ(server.requests.size(), 1);
}
