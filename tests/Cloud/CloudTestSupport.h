#pragma once

// A cloud client against the fake service on loopback HTTPS, with a keychain in memory, a
// virtual clock that moves only while the client waits, and a browser that records the page
// it was asked to open.

#include "support/FakeCloudService.h"
#include "support/TestSupport.h"

#include "Teacher/TeacherFixtures.h"
#include "Veltrane/Cloud/TeacherCloud.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Platform/WebAuthentication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace cloudtest {

using testsupport::FakeCloudService;
using testsupport::HttpReply;

// The failure text a task ends with, or none when it succeeds.
inline std::optional<QString> failureOf(std::exception_ptr error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const common::UserFacingError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

class CloudTest : public ::testing::Test {
protected:
    CloudTest() {
        Keychain::install(&keychain);
        environment.settings().setText(TeacherCloud::consentKey, TeacherCloud::consentValue);
    }
    ~CloudTest() override { Keychain::install(nullptr); }

    TeacherCloudConfiguration configuration() const {
        TeacherCloudConfiguration c;
        c.baseURL = fake.baseURL();
        // The plain suffix test: "127.0.0.1" ends with ".0.0.1".
        c.hostSuffixes = {QStringLiteral(".example.invalid"), QStringLiteral(".0.0.1")};
        c.appleSignInHost = FakeCloudService::appleHost;
        c.privacyURL = QStringLiteral("https://example.invalid/privacy");
        c.termsURL = QStringLiteral("https://example.invalid/terms");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({identity.certificate});
        c.tls = tls;
        // Generous: a time-out is tested against a server that never answers.
        c.requestTimeout = std::chrono::seconds(30);
        return c;
    }

    std::unique_ptr<TeacherCloud> client(std::optional<TeacherCloudConfiguration> c = std::nullopt) {
        auto cloud = std::make_unique<TeacherCloud>(c.value_or(configuration()), &browser);
        clients.append(cloud.get());
        testsupport::await(cloud->loaded());
        return cloud;
    }

    // Puts a session in the keychain as an earlier run would have left it.
    void storeSession(const FakeCloudService::Session& s) {
        keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}] = s.json();
    }
    bool sessionStored() const { return keychain.items.count({TeacherCloud::keyService, TeacherCloud::keyAccount}) > 0; }

    // Runs a task to its end; whenever the client waits on the clock with nothing else ready,
    // time moves one second
    // (counted in secondsMoved). Returns the failure text, or none.
    std::optional<QString> run(QCoro::Task<>&& task) {
        std::exception_ptr error;
        bool done = false;
        auto body = [](QCoro::Task<> t, std::exception_ptr& e, bool& d) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
        };
        auto running = body(std::move(task), error, done);
        QElapsedTimer deadline;
        deadline.start();
        bool quiet = false; // the network has been still for a while
        while (!done && deadline.elapsed() < 60000) {
            // What is ready runs first (the browser's answer comes on the next turn), then time moves.
            QEventLoop ready;
            for (int i = 0; i < 100 && ready.processEvents(); ++i)
                quiet = false;
            if (done)
                break;
            // A request on its way holds time still unless the network stays silent: the time-outs
            // run on the clock too.
            if (environment.clock().pendingSleepers() > 0 && (quiet || !onTheWire())) {
                environment.clock().advance(std::chrono::seconds(1));
                ++secondsMoved;
                quiet = false;
                continue;
            }
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(100);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            quiet = !wake.isActive();
        }
        EXPECT_TRUE(done) << "the task did not end";
        return failureOf(error);
    }
    template <class T>
    std::optional<QString> run(QCoro::Task<T>&& task) {
        std::optional<T> ignored;
        return run(std::move(task), ignored);
    }
    template <class T>
    std::optional<QString> run(QCoro::Task<T>&& task, std::optional<T>& value) {
        auto keep = [](QCoro::Task<T> t, std::optional<T>& v) -> QCoro::Task<> { v.emplace(co_await std::move(t)); };
        return run(keep(std::move(task), value));
    }

    teacherfixtures::FixedEnvironment environment;
    MemoryKeychain keychain;
    testsupport::SelfSigned identity = testsupport::SelfSigned::make();
    FakeCloudService fake{identity};
    std::vector<QUrl> opened;
    bool browserOpens = true;
    // What the user does in the browser once the page is open: by default, signs in and comes
    // back to the app through the callback link.
    std::function<void(const QUrl&)> inBrowser = [this](const QUrl& page) {
        const QString challenge = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        fake.approve(challenge, account);
        TeacherCloud::openCallback(QUrl(QStringLiteral("zto-veltrane-cloud://sign-in?state=") + challenge));
    };
    QUuid account = testsupport::uuid(7);
    WebAuthenticationSession browser{[this](const QUrl& url) {
        opened.push_back(url);
        if (browserOpens && inBrowser)
            QTimer::singleShot(0, [this, url] { inBrowser(url); });
        return browserOpens;
    }};
    int secondsMoved = 0;
    QList<QPointer<TeacherCloud>> clients;

    // Whether a client has a request that has not finished.
    bool onTheWire() const {
        for (const QPointer<TeacherCloud>& cloud : clients)
            if (cloud)
                for (const QNetworkReply* reply : cloud->findChildren<QNetworkReply*>())
                    if (!reply->isFinished())
                        return true;
        return false;
    }
};

} // namespace cloudtest
