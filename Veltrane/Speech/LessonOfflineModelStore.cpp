/*
 * Installs a speech model into a folder, remembers whether it is there, and hands out the folder's
 * path once its contents have been checked. A download runs as a chain of coroutines:
 * startDownload sets the state and launches runDownload, which awaits install, which calls fetch
 * for each file that is not already in place. A shared cancel flag links pauseDownload and the
 * destructor to that chain, and hashing is sent to the global thread pool. The marker file "ready"
 * carries the installed state from one run to the next, while m_verifiedThisLaunch records that
 * the files themselves were hashed in this run.
 */
#include "Veltrane/Speech/LessonOfflineModelStore.h"

#include "Common/DataFolder.h"
#include "Common/Error.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Common/Worker.h"
#include "Veltrane/Platform/SpeechRecognizer.h"
#include "Veltrane/Speech/LessonSpeechFiles.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

const QString kNotInstalled = QStringLiteral(
    "Download enhanced transcription in Account & wrap-ups, or switch back to built-in speech. Recording retained.");
const QString kRepair = QStringLiteral("Speech files need repair. Download again; your recordings are unchanged.");
const QString kVerification = QStringLiteral("A speech file failed verification. Please retry the download.");

// The version is part of the path, so a changed version string looks in a different folder and
// starts as not installed.
QString defaultRoot() {
    return common::datafolder::location() + QStringLiteral("/LessonOfflineSpeech/") +
           QLatin1String(LessonSpeechAssetManifest::currentVersion);
}

QString parentOf(const QString& path) { return QFileInfo(path).path(); }

// Hashes the files one after another and stops at the first mismatch. It is slow for a large
// model, so validateInstalled runs it on a pool thread.
bool allMatch(const QString& root, const LessonSpeechAssetManifest& manifest) {
    for (const auto& file : manifest.files)
        if (!LessonSpeechFiles::matches(root + QLatin1Char('/') + file.path, file.bytes, file.sha256))
            return false;
    return true;
}

// A transfer that ran out of time, told apart from a cancel.
class TransferTimeout : public common::UserFacingError {
public:
    TransferTimeout() : UserFacingError(QStringLiteral("The download timed out.")) {}
};

} // namespace

LessonOfflineModelStore::LessonOfflineModelStore(QObject* parent) : LessonOfflineModelStore(Options{}, parent) {}

LessonOfflineModelStore::LessonOfflineModelStore(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    m_root = m_options.root.isEmpty() ? defaultRoot() : m_options.root;
    m_enabled = QSettings().value(QLatin1String(enabledKey), false).toBool();
    // Only the marker is read here, and its bytes must equal the current version exactly. The
    // model files are not hashed at construction; validateInstalled does that before handing out
    // the folder.
    QFile marker(m_root + QStringLiteral("/ready"));
    m_ready = marker.open(QIODevice::ReadOnly) &&
              marker.readAll() == QByteArray(LessonSpeechAssetManifest::currentVersion);
}

LessonOfflineModelStore::~LessonOfflineModelStore() {
    // The running download holds its own copy of this handle, so the flag can still be read after
    // the store is gone.
    if (m_downloadCancel)
        m_downloadCancel->store(true);
}

LessonOfflineModelStore& LessonOfflineModelStore::shared() {
    // Allocated once and not deleted, so its destructor does not run at exit.
    static LessonOfflineModelStore* store = new LessonOfflineModelStore();
    return *store;
}

QUrl LessonOfflineModelStore::defaultBaseURL() {
    return QUrl::fromLocalFile(platform::SpeechModel::debianEnglishFolder() + QLatin1Char('/'));
}

QUrl LessonOfflineModelStore::baseURL() {
    // Read from the settings at each call, so a changed address takes effect at the next download
    // without a restart.
    const QString stored = QSettings().value(QLatin1String(baseURLKey)).toString();
    if (stored.isEmpty())
        return defaultBaseURL();
    // Resolving "a/b.bin" against "/srv/model" would replace the last segment and give
    // "/srv/a/b.bin". With the slash added it gives "/srv/model/a/b.bin".
    QUrl url(stored);
    // A base names a folder: the files' addresses resolve beneath it.
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

void LessonOfflineModelStore::setEnabled(bool enabled) {
    // Stored before the comparison, so the choice is written out even when the value in memory
    // already agrees.
    QSettings().setValue(QLatin1String(enabledKey), enabled);
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void LessonOfflineModelStore::setReady(bool ready) {
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void LessonOfflineModelStore::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LessonOfflineModelStore::setProgress(double progress) {
    // Equal values raise no signal; the busy, ready and enabled setters follow the same rule.
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void LessonOfflineModelStore::setMessage(std::optional<QString> message) {
    m_message = std::move(message);
    // Sent on each call, even when the text is the same as before.
    emit messageChanged();
}

// With no message the property is an invalid QVariant, which QML sees as undefined and not as an
// empty string.
QVariant LessonOfflineModelStore::messageValue() const { return m_message ? QVariant(*m_message) : QVariant(); }

std::int64_t LessonOfflineModelStore::downloadBytes() const {
    try {
        std::int64_t total = 0;
        for (const LessonSpeechAssetManifest::File& file : manifest().files)
            total += file.bytes;
        return total;
    } catch (const std::exception&) {
        return 0;
    }
}

// Returns by value, so each coroutine keeps its own list across its awaits. A manifest given in
// the options is checked again at each call.
LessonSpeechAssetManifest LessonOfflineModelStore::manifest() const {
    if (m_options.manifest) {
        if (!m_options.manifest->isValid())
            throw LessonTranscriptionError::failed(QStringLiteral("Speech download information is invalid."));
        return *m_options.manifest;
    }
    return LessonSpeechAssetManifest::bundled();
}

// Goes from the cheapest test to the dearest: the ready flag, then this run's earlier result, then
// a full hash of the files. Being a coroutine, it delivers its exceptions to whoever awaits the
// task.
QCoro::Task<QString> LessonOfflineModelStore::validateInstalled() {
    if (!m_ready)
        throw LessonTranscriptionError::failed(kNotInstalled);
    // A copy: the task's promise moves what it is given, and the root must stay.
    if (m_verifiedThisLaunch)
        co_return QString(m_root);
    const LessonSpeechAssetManifest files = manifest();
    const QPointer<LessonOfflineModelStore> self(this);
    // The root and the manifest are copied into the closure because it runs on another thread and
    // may outlast the store.
    auto check = [root = m_root, files] { return allMatch(root, files); };
    const bool good = co_await common::runOn(QThreadPool::globalInstance(), std::move(check));
    // The store may have been destroyed during the hashing, so this test has to come before any
    // member is touched.
    if (!self)
        throw common::CancellationError();
    if (good) {
        m_verifiedThisLaunch = true;
        co_return QString(m_root);
    }
    // From here on, calls fail at the first test with kNotInstalled until a download has finished.
    setReady(false);
    setMessage(kRepair);
    throw LessonTranscriptionError::failed(kRepair);
}

void LessonOfflineModelStore::startDownload() {
    // One download at a time: m_downloadCancel and m_reply each have room for a single run.
    if (m_busy)
        return;
    // Has to precede runDownload(). The coroutine starts at once and can fail before its first
    // suspension, in which case it has already set busy back to false when it returns here.
    setBusy(true);
    setProgress(0);
    setMessage(QStringLiteral("Preparing the download\u2026"));
    // A new flag for each run, because a paused run leaves its flag set to true.
    m_downloadCancel = LessonSpeechWork::makeCancel();
    // The task is dropped on purpose: the coroutine goes on without it, and failures of install
    // are caught inside.
    runDownload();
}

void LessonOfflineModelStore::pauseDownload() {
    if (!m_downloadCancel)
        return;
    // The flag goes first, so that fetch finds it set when the aborted reply finishes and reports
    // a cancel, not a network error. Between transfers m_reply is null, and the flag alone stops
    // the run at its next check.
    m_downloadCancel->store(true);
    if (m_reply)
        m_reply->abort();
}

QCoro::Task<> LessonOfflineModelStore::untilIdle() {
    // Busy is cleared before downloadEnded is emitted, so a waiter that resumes finds the store
    // idle.
    if (m_busy)
        co_await qCoro(this, &LessonOfflineModelStore::downloadEnded);
}

QCoro::Task<> LessonOfflineModelStore::runDownload() {
    const QPointer<LessonOfflineModelStore> self(this);
    const LessonSpeechCancel cancel = m_downloadCancel;
    // Holds the error until after the try block, so that the single test of `self` below covers
    // success and failure before a member is used.
    std::exception_ptr failure;
    try {
        co_await install(cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        setEnabled(true);
        setReady(true);
        m_verifiedThisLaunch = true;
        setMessage(QStringLiteral("Enhanced English transcription is ready. Recordings stay on this device."));
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const common::CancellationError&) {
            // A cancel is how a pause arrives here, so it gets its own text; a time-out falls into
            // the general branch.
            setMessage(QStringLiteral("Download paused. Click Download to continue. Completed files are kept."));
        } catch (...) {
            setMessage(QStringLiteral("Download could not finish. Completed files are kept. ") +
                       common::errorSentence(std::current_exception()));
        }
    }
    // Cleared before the signals go out. A handler of busyChanged may start a new download, and a
    // later reset would wipe that run's flag.
    m_downloadCancel.reset();
    setBusy(false);
    emit downloadEnded();
}

// Streams one address into the temporary file and then sorts out how the transfer ended. The
// address, path and flag are taken by value so that they live in the coroutine's frame; the client
// belongs to install, which awaits this call.
QCoro::Task<> LessonOfflineModelStore::fetch(QNetworkAccessManager& client, QUrl url, QString temporary,
                                             LessonSpeechCancel cancel) {
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw common::files::FileError(out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx answer stays the final one and is refused by the test for
    // 200 at the end.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (m_options.tls)
        request.setSslConfiguration(*m_options.tls);
    QNetworkReply* reply = client.get(request);
    m_reply = reply;
    bool timedOut = false;
    bool writeFailed = false;
    // Caps the whole transfer and is not restarted, unlike the idle timer. With the defaults, a
    // server that sends a little every 50 seconds never trips the 60-second idle limit but is
    // stopped after 15 minutes.
    QTimer resource;
    resource.setSingleShot(true);
    QObject::connect(&resource, &QTimer::timeout, &resource, [&] {
        // Set before the abort, which can finish the reply and resume the code below straight
        // away.
        timedOut = true;
        reply->abort();
    });
    resource.start(m_options.resourceTimeout);
    // The longest wait for more data; our own flag, so a time-out is told apart from a pause.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &idle, [&] {
        timedOut = true;
        reply->abort();
    });
    idle.start(m_options.requestTimeout);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, [&] { idle.start(m_options.requestTimeout); });
    // Every handler's context is a timer of this frame, so none outlives it.
    QObject::connect(reply, &QNetworkReply::readyRead, &idle, [&] {
        idle.start(m_options.requestTimeout);
        // Written as it arrives, so a large model file is not gathered in memory.
        const QByteArray chunk = reply->readAll();
        if (out.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // hang.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    resource.stop();
    idle.stop();
    // The handlers refer to locals of this frame, so they are cut off before the results are read.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    m_reply = nullptr;
    // An aborted reply is closed: nothing more to read.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!writeFailed && out.write(rest) != rest.size())
        writeFailed = true;
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    out.close();
    // The order of these tests matters. A failed write, a time-out and a pause all end in abort(),
    // which leaves the same kind of error on the reply, so our own flags are read before the
    // reply's error.
    if (writeFailed)
        throw common::files::FileError(out.errorString());
    if (timedOut || error == QNetworkReply::TimeoutError)
        throw TransferTimeout();
    if (cancel->load())
        throw common::CancellationError();
    // A local copy has no HTTP status, so the reply's error alone decides.
    if (url.isLocalFile()) {
        if (error != QNetworkReply::NoError)
            throw common::UserFacingError(errorText);
        co_return;
    }
    // Without a status no HTTP answer arrived, for example because the host was not found, and the
    // network's own text is shown. A 404 does have a status and goes on to the next test.
    if (error != QNetworkReply::NoError && !status.isValid())
        throw common::UserFacingError(errorText);
    if (status.toInt() != 200)
        throw LessonTranscriptionError::failed(kVerification);
}

QCoro::Task<> LessonOfflineModelStore::install(LessonSpeechCancel cancel) {
    const LessonSpeechAssetManifest files = manifest();
    const QString root = m_root;
    LessonSpeechFiles::protectedDirectory(root);
    const QUrl base = baseURL();
    // Refuses plain http and other schemes before any request is made.
    if (!(base.scheme() == QLatin1String("https") || base.isLocalFile()))
        throw LessonTranscriptionError::failed(QStringLiteral("Speech download information is invalid."));

    QNetworkAccessManager client;
    // Replies must outlive their finished signal, because fetch still reads the tail, error and
    // status, then deletes them itself.
    client.setAutoDeleteReplies(false);
    client.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const QPointer<LessonOfflineModelStore> self(this);

    std::int64_t total = 0;
    for (const auto& file : files.files)
        total += file.bytes;
    std::int64_t completed = 0;
    // Progress counts bytes, not files. With files of 100 and 300 bytes and the first in place, it
    // goes to 0.25 and the message for the second says 25%.
    for (const auto& file : files.files) {
        LessonSpeechWork::check(cancel);
        const QString destination = root + QLatin1Char('/') + file.path;
        auto test = [destination, file] { return LessonSpeechFiles::matches(destination, file.bytes, file.sha256); };
        const bool inPlace = co_await common::runOn(QThreadPool::globalInstance(), std::move(test));
        if (!self)
            throw common::CancellationError();
        // This is how a download resumes: whole files that still match are skipped. A half-fetched
        // file is not continued but fetched again from its start.
        if (inPlace) {
            completed += file.bytes;
            setProgress(double(completed) / double(total));
            continue;
        }
        LessonSpeechFiles::protectedDirectory(parentOf(destination));
        setMessage(QStringLiteral("Downloading speech files \u00b7 ") +
                   QString::number(std::int64_t(double(completed) / double(total) * 100)) + QLatin1Char('%'));

        // Lies in the destination's own folder, so the move below stays on one file system and can
        // be a rename.
        const QString temporary = parentOf(destination) + QStringLiteral("/.download-") +
                                  common::uuids::lower(common::uuids::make());
        // Runs at the end of each pass and on any exception, so a partial file does not stay
        // behind. After a successful move the path is gone; an error is swallowed because a
        // destructor must not throw.
        struct RemoveTemporary {
            QString path;
            ~RemoveTemporary() {
                try {
                    common::files::removeFile(path);
                } catch (...) {
                }
            }
        } removeTemporary{temporary};
        co_await fetch(client, base.resolved(QUrl(file.url)), temporary, cancel);
        if (!self)
            throw common::CancellationError();
        auto verify = [temporary, file] { return LessonSpeechFiles::matches(temporary, file.bytes, file.sha256); };
        const bool verified = co_await common::runOn(QThreadPool::globalInstance(), std::move(verify));
        if (!self)
            throw common::CancellationError();
        if (!verified)
            throw LessonTranscriptionError::failed(kVerification);
        // A pause pressed during the hashing takes effect here, before the installed file is
        // replaced.
        LessonSpeechWork::check(cancel);
        // One rename: the old file stays whole until the verified one replaces it.
        common::files::moveEntry(temporary, destination);
        completed += file.bytes;
        setProgress(double(completed) / double(total));
    }
    // Written last, once each file in the manifest is in place; the constructor reads it at the
    // next start.
    common::files::writeAtomically(root + QStringLiteral("/ready"), QByteArray(LessonSpeechAssetManifest::currentVersion));
    setReady(true);
    // The files were hashed on the way in, so validateInstalled need not hash them again in this
    // run.
    m_verifiedThisLaunch = true;
}
