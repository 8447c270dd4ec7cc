#pragma once

// The setup companion's one object: it keeps all state of the window and answers every button.
// Child processes and the check of the app run off the GUI thread; every change the window sees
// happens on the GUI thread.

#include "teacher-setup/CompanionRecord.h"
#include "teacher-setup/InstalledApp.h"
#include "teacher-setup/ProcessRunner.h"

#include <QImage>
#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace companion {

class Companion : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Companion)
    QML_UNCREATABLE("made by the companion's start")
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY canConnectChanged)
    Q_PROPERTY(bool guideShown READ guideShown NOTIFY guideShownChanged)
    Q_PROPERTY(int windowHeight READ windowHeight NOTIFY guideShownChanged)
    Q_PROPERTY(QImage code READ code NOTIFY codeChanged)
    Q_PROPERTY(bool connectionShown READ connectionShown NOTIFY connectionShownChanged)

public:
    // What the companion reaches outside itself; each is replaceable in tests.
    struct Outside {
        SetupPaths paths;
        InstalledApp app;
        std::unique_ptr<ProcessRunner> runner;            // default: SystemProcessRunner
        QString serviceControl = QStringLiteral("/usr/bin/systemctl");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::function<bool(const QUrl&)> openUrl;         // default: the desktop's browser
        // Hands the link to the app; runs off the GUI thread. Default: AppHandOver for this user.
        std::function<bool(const QString& app, const QString& link)> openApp;
        std::function<qint64()> secondsSince1970;         // default: the shared clock
    };

    explicit Companion(Outside outside, QObject* parent = nullptr);
    ~Companion() override;

    QString status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool canConnect() const { return m_canConnect; }
    bool guideShown() const { return m_guideShown; }
    // Where the connection file was last saved, kept across runs.
    static inline const QString shareFolderKey = QStringLiteral("companion.shareFolder");
    int windowHeight() const { return m_guideShown ? 720 : 350; }
    QImage code() const { return m_code; }
    bool connectionShown() const { return m_connectionShown; }
    const SetupPaths& paths() const { return m_outside.paths; }

    // The window is up: buttons by the record, guide by the engine, then the check or the hint.
    Q_INVOKABLE void launch();
    Q_INVOKABLE void updateConnectionButtons();
    Q_INVOKABLE void toggleGuide();
    Q_INVOKABLE void modelHelp();
    Q_INVOKABLE void networkHelp();

    // Asks first (installConfirmationWanted); installConfirmed() goes on.
    Q_INVOKABLE void install();
    Q_INVOKABLE void installConfirmed();
    Q_INVOKABLE void check() { performCheck(false); }
    Q_INVOKABLE void test() { performCheck(true); }
    Q_INVOKABLE void start();

    Q_INVOKABLE void pair();
    Q_INVOKABLE void hide();
    // The connection-code window was closed by its own close button.
    Q_INVOKABLE void connectionWindowClosed();
    // Checks the record, then asks where to save (shareTargetWanted); saveShare() writes it.
    Q_INVOKABLE void share();
    Q_INVOKABLE void saveShare(const QUrl& destination);

    Q_INVOKABLE void connectThisComputer();

signals:
    void statusChanged();
    void busyChanged();
    void canConnectChanged();
    void guideShownChanged();
    void codeChanged();
    void connectionShownChanged();
    void installConfirmationWanted();
    // Where the chooser starts (the user's documents folder) and the dated name it suggests.
    void shareTargetWanted(const QUrl& folder, const QString& suggestedName);

private:
    void setStatus(const QString& text);
    void setBusy(bool busy);
    void setCode(const QImage& image);
    void performCheck(bool withTest);
    // Runs one child process unless one is running (or the app is being opened); `done` gets
    // how it ended and the last two output lines, or why it did not start.
    enum class Ended { succeeded, failed, notStarted };
    using Done = std::function<void(Ended ended, const QString& detail)>;
    // The status for a step that shows what its process said.
    static QString reported(Ended ended, const QString& detail);
    void run(const QString& program, const QStringList& arguments, Done done);
    enum class Opening { refused, opened, notOpened };
    void finishOpening(Opening outcome);

    Outside m_outside;
    QString m_status = QStringLiteral("Start with step 1. Already connected? Choose Check this computer in step 2.");
    bool m_busy = false;
    bool m_canConnect = false;
    bool m_guideShown = true;
    bool m_connectionShown = false;
    QImage m_code;
    QString m_output;
    Done m_done;
};

} // namespace companion
