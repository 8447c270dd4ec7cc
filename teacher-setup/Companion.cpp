/*
 * Turns button presses into status texts, signals and background work. Engine steps go through
 * run(), which keeps one callback in m_done while the runner's signals gather text in m_output and
 * finally call that callback. Opening the app uses a worker thread instead and comes back through
 * finishOpening(). Both paths share m_busy, so a second process or opening cannot begin until the
 * first has reported its end. The record is read afresh from disk by each step that needs its
 * content and is not kept in a member.
 */
#include "teacher-setup/Companion.h"

#include "teacher-setup/AppHandOver.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Veltrane/Model/PairingLink.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QFutureWatcher>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace companion {

namespace {

const QString notInstalled =
    QStringLiteral("The local engine is not installed on this computer yet. Open the setup guide to install it.");

bool exists(const QString& path) { return QFileInfo::exists(path); }

// The last two non-empty lines, joined by a line feed.
QString summaryOf(const QString& output) {
    // Five lines start the cut at index 3 and keep the last two. A single line would give -1,
    // which is raised to 0, and empty output gives an empty summary.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - 2)).join(QLatin1Char('\n'));
}

} // namespace

Companion::Companion(Outside outside, QObject* parent) : QObject(parent), m_outside(std::move(outside)) {
    // Only what the caller left empty gets a default here, so a replacement handed in by a test
    // stays in place.
    if (!m_outside.runner)
        m_outside.runner = std::make_unique<SystemProcessRunner>();
    if (!m_outside.openUrl)
        m_outside.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_outside.openApp)
        m_outside.openApp = AppHandOver::forThisUser();
    if (!m_outside.secondsSince1970)
        m_outside.secondsSince1970 = [] { return common::Clock::shared().now().toSecsSinceEpoch(); };

    ProcessRunner* runner = m_outside.runner.get();
    connect(runner, &ProcessRunner::output, this, [this](const QByteArray& chunk) {
        // A chunk that is not UTF-8 counts as empty.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(chunk);
        if (decoder.hasError())
            text.clear();
        // The whole output is kept for the summary at the end, while the status shows just the
        // newest chunk.
        m_output += text;
        setStatus(text.trimmed());
    });
    connect(runner, &ProcessRunner::failedToStart, this, [this](const QString& reason) {
        // The callback is moved out of m_done and busy is cleared before it is called, so a
        // callback may itself start the next run() without being turned away or overwritten.
        auto done = std::exchange(m_done, nullptr);
        setBusy(false);
        if (done)
            done(Ended::notStarted, reason);
    });
    connect(runner, &ProcessRunner::finished, this, [this](bool succeeded) {
        auto done = std::exchange(m_done, nullptr);
        // Taking the text out also leaves m_output empty. The summary has to be made before the
        // callback, which receives it as its detail.
        const QString summary = summaryOf(std::exchange(m_output, QString()));
        setBusy(false);
        if (done)
            done(succeeded ? Ended::succeeded : Ended::failed, summary);
    });
}

Companion::~Companion() = default;

void Companion::setStatus(const QString& text) {
    if (m_status == text)
        return;
    m_status = text;
    emit statusChanged();
}

void Companion::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Emits without comparing, unlike the other setters, so pairing again always hands the picture to
// its viewers anew.
void Companion::setCode(const QImage& image) {
    m_code = image;
    emit codeChanged();
}

void Companion::launch() {
    updateConnectionButtons();
    const bool installed = exists(m_outside.paths.enginePython());
    // The guide belongs on screen exactly when the engine is absent, so equal values mean it is in
    // the wrong state. At first m_guideShown is true: with an engine installed both are true and
    // the guide is hidden, without one nothing changes.
    if (m_guideShown == installed) {
        m_guideShown = !installed;
        emit guideShownChanged();
    }
    if (installed)
        performCheck(false);
    else
        setStatus(QStringLiteral("Set up this computer using the three steps below."));
}

void Companion::updateConnectionButtons() {
    // Follows the mere presence of the record file. Whether its content is usable is decided
    // later, when a step reads it.
    const bool present = exists(m_outside.paths.recordFile());
    if (m_canConnect == present)
        return;
    m_canConnect = present;
    emit canConnectChanged();
}

void Companion::toggleGuide() {
    m_guideShown = !m_guideShown;
    emit guideShownChanged();
}

void Companion::modelHelp() { m_outside.openUrl(QUrl(QStringLiteral("https://lmstudio.ai/download"))); }

void Companion::networkHelp() { m_outside.openUrl(QUrl(QStringLiteral("https://tailscale.com/download/linux"))); }

// On success the process's own last lines are the message. The other two outcomes put a sentence
// in front, so the user can tell a check that failed from one that never ran.
QString Companion::reported(Ended ended, const QString& detail) {
    switch (ended) {
    case Ended::succeeded:
        return detail;
    case Ended::failed:
        return QStringLiteral("Could not finish. ") + detail;
    case Ended::notStarted:
        break;
    }
    return QStringLiteral("Could not start the local check: ") + detail;
}

void Companion::run(const QString& program, const QStringList& arguments, Done done) {
    // A request made while busy is dropped whole: its callback is not called, and the output and
    // callback of the running step stay untouched.
    if (m_busy)
        return;
    setBusy(true);
    m_output.clear();
    // Stored before start(), so that a runner reporting failedToStart from within that call
    // already finds the callback.
    m_done = std::move(done);
    QProcessEnvironment environment = m_outside.environment;
    // The engine's scripts must not leave compiled files in the installed runtime.
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    m_outside.runner->start(program, arguments, environment);
}

void Companion::install() { emit installConfirmationWanted(); }

void Companion::installConfirmed() {
    // A repair runs with the installed engine's own Python.
    const SetupPaths& paths = m_outside.paths;
    const QString python = exists(paths.enginePython()) ? paths.enginePython() : paths.resourcePython();
    if (!QFileInfo(python).isExecutable()) {
        setStatus(QStringLiteral("Re-download the complete setup app; its bundled runtime is missing."));
        return;
    }
    setStatus(QStringLiteral("Installing the local speech engine. The model download can take several minutes. "
                             "Existing teacher data will be preserved."));
    // The buttons are looked at again after every outcome, since the record file may have appeared
    // or gone whatever the installer reported.
    run(python, {paths.installer()}, [this](Ended ended, const QString& detail) {
        setStatus(reported(ended, detail));
        updateConnectionButtons();
    });
}

void Companion::performCheck(bool withTest) {
    setStatus(QStringLiteral("Checking the teacher service and local model…"));
    const SetupPaths& paths = m_outside.paths;
    if (!exists(paths.enginePython())) {
        setStatus(notInstalled);
        return;
    }
    // The checker gets the runtime folder as its first argument. The optional flag follows it, and
    // is the sole difference between check() and test().
    QStringList arguments{paths.checker(), paths.runtime};
    if (withTest)
        arguments << QStringLiteral("--test");
    run(paths.enginePython(), arguments, [this](Ended ended, const QString& detail) { setStatus(reported(ended, detail)); });
}

void Companion::start() {
    // Without the unit file there is nothing to start, so systemctl is not run and the user is
    // sent to the install step instead.
    if (!exists(m_outside.paths.serviceUnit)) {
        setStatus(QStringLiteral("Install the local engine before enabling startup."));
        return;
    }
    run(m_outside.serviceControl, {QStringLiteral("--user"), QStringLiteral("start"), SetupPaths::serviceName},
        [this](Ended ended, const QString& detail) {
            // systemctl answers once the unit has started or failed to.
            if (ended != Ended::succeeded) {
                setStatus(QStringLiteral("The teacher service could not be started.")
                          + (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail));
                return;
            }
            setStatus(QStringLiteral("Teacher service requested. Check this computer to verify it is ready. "
                                     "Your existing per-user startup connection is retained."));
        });
}

void Companion::pair() {
    QString link;
    try {
        // A record that cannot be read or does not qualify ends the step here, with its message as
        // the status and the window and picture as they were.
        link = pairinglink::linkFor(readRecord(m_outside.paths.recordFile()));
    } catch (const SetupError& e) {
        setStatus(e.message());
        return;
    }
    const QImage image = qrImage(link);
    if (image.isNull())
        return;
    m_connectionShown = true;
    emit connectionShownChanged(); // also when shown already: the window comes to the front
    setCode(image);
    setStatus(QStringLiteral("Save the connection file, import it in Veltrane on your other computer, and confirm the "
                             "computer. Keep Tailscale connected. This code contains your private connection credential."));
}

void Companion::hide() {
    // An empty image replaces the code, so the credential it holds does not stay in this object
    // after closing.
    setCode({});
    if (m_connectionShown) {
        m_connectionShown = false;
        emit connectionShownChanged();
    }
    setStatus(QStringLiteral("Connection code closed."));
}

void Companion::connectionWindowClosed() {
    // hide() clears the flag before it signals, so a close reported by the window in answer to
    // that ends here and the status set by hide() remains.
    if (!m_connectionShown)
        return;
    m_connectionShown = false;
    emit connectionShownChanged();
    setCode({});
}

void Companion::share() {
    // The record is read just for its errors, so no file chooser is asked for when there is
    // nothing valid to save. The bytes are written by saveShare().
    try {
        readRecord(m_outside.paths.recordFile());
    } catch (const SetupError& e) {
        setStatus(e.message());
        return;
    }
    // The folder the last file went to, from this run or an earlier one, while it is there.
    QString folder = QSettings().value(shareFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is the last resort, for a user whose documents folder is unset or does not
    // exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    emit shareTargetWanted(QUrl::fromLocalFile(folder), sharedFileName(m_outside.secondsSince1970()));
}

void Companion::saveShare(const QUrl& destination) {
    // A remote address becomes an empty path and so falls under the same refusal as a relative
    // path or a folder.
    const QString path = destination.isLocalFile() ? destination.toLocalFile() : QString();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || QFileInfo(path).isDir()) {
        setStatus(QStringLiteral("Choose a file on this computer for the connection file."));
        return;
    }
    try {
        // Checked again: the record may have changed while the chooser was open.
        readRecord(m_outside.paths.recordFile());
        saveSharedCopy(m_outside.paths.recordFile(), path);
    } catch (const SetupError& e) {
        setStatus(e.message());
        return;
    }
    // Reached only after a successful save, so a folder that could not be written does not become
    // the next suggestion.
    QSettings().setValue(shareFolderKey, QFileInfo(path).absolutePath());
    setStatus(QStringLiteral("Share only with your own devices. Import this dated file in Veltrane → Students & "
                             "Lessons → Paired computer."));
}

void Companion::connectThisComputer() {
    if (m_busy)
        return;
    // Held until finishOpening(), so no child process can start while the app is being checked and
    // opened.
    setBusy(true);
    setStatus(QStringLiteral("Opening the signed Veltrane app…"));
    auto* watcher = new QFutureWatcher<Opening>(this);
    connect(watcher, &QFutureWatcher<Opening>::finished, this, [this, watcher] {
        // The watcher is the sender of this signal and cannot be deleted on the spot.
        // deleteLater() waits for the event loop, so its result can still be read below.
        watcher->deleteLater();
        finishOpening(watcher->result());
    });
    // The digest reads the whole app and the hand-over waits for it to listen: neither on the
    // GUI thread.
    watcher->setFuture(QtConcurrent::run(
        [app = m_outside.app, record = m_outside.paths.recordFile(), open = m_outside.openApp] {
            // The worker uses only the copies captured above, not the companion's members, which
            // belong to the GUI thread. The app is checked before the record is read, so an app
            // that does not qualify is never given the link.
            if (!app.qualifies())
                return Opening::refused;
            QString link;
            try {
                link = connectionLink(record);
            } catch (const std::exception&) {
                // Every error in the record or its link counts as a refusal. Its own message is
                // dropped, and the user sees the general advice from finishOpening().
                return Opening::refused;
            }
            return open(app.path, link) ? Opening::opened : Opening::notOpened;
        }));
}

void Companion::finishOpening(Opening outcome) {
    // Runs on the GUI thread through the watcher, so it may change the status directly. Busy ends
    // for all three outcomes.
    setBusy(false);
    switch (outcome) {
    case Opening::refused:
        setStatus(QStringLiteral("Open the complete Veltrane computer app and choose Local AI setup there. Install "
                                 "and check the local engine before connecting."));
        break;
    case Opening::opened:
        setStatus(QStringLiteral("Confirm the connection in Veltrane. Then connect any other computer separately."));
        break;
    case Opening::notOpened:
        setStatus(QStringLiteral("Could not open Veltrane. Open the complete computer app and try again."));
        break;
    }
}

} // namespace companion
