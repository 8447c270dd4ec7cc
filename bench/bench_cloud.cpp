// One poll of a cloud wrap-up job, as the GUI thread pays for it: building the request, handing
// it to Qt's network thread, taking the reply back and decoding the job. The service answers
// from a thread of its own over loopback HTTPS, so its work is not counted. Target: < 1 ms of
// GUI-thread CPU time a poll (the "gui_ms" counter), for a pending job and a finished one.

#include "BenchMain.h"
#include "Common/Json.h"
#include "Veltrane/Cloud/TeacherCloud.h"
#include "Veltrane/Platform/Keychain.h"
#include "tests/support/LoopbackHttps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <future>

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray jobReply(bool complete) {
    QJsonObject job{{"lessonID", "00000000-0000-4000-8000-000000000101"}, {"state", complete ? "complete" : "queued"}};
    if (complete) {
        QJsonArray steps;
        for (int i = 0; i < 5; ++i)
            steps.append(QStringLiteral("Practice step %1 at a steady tempo, hands relaxed.").arg(i));
        job.insert("packet", QJsonObject{{"version", 1},
                                         {"lessonID", "00000000-0000-4000-8000-000000000101"},
                                         {"transcriptSHA256", QString(64, QLatin1Char('c'))},
                                         {"privateNotes", QString(600, QLatin1Char('n'))},
                                         {"wrapUp", QString(2000, QLatin1Char('w'))},
                                         {"practiceSteps", steps},
                                         {"materials", QJsonArray{}},
                                         {"materialWarnings", QJsonArray{}},
                                         {"digest", QString(64, QLatin1Char('d'))}});
    }
    return QJsonDocument(job).toJson(QJsonDocument::Compact);
}

// The service in its own thread, answering every job look-up with `reply`.
class ServiceThread {
public:
    explicit ServiceThread(const testsupport::SelfSigned& identity, QByteArray reply) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread.reset(QThread::create([&identity, reply, &port, this] {
            testsupport::LoopbackHttps server(identity);
            server.handler = [reply](const testsupport::LoopbackHttps::Request&) {
                testsupport::LoopbackHttps::Response r;
                r.body = reply;
                return r;
            };
            server.listen();
            QEventLoop loop;
            m_loop = &loop;
            port.set_value(server.port());
            loop.exec();
        }));
        m_thread->start();
        m_port = ready.get();
    }
    ~ServiceThread() {
        QEventLoop* loop = m_loop.load();
        QMetaObject::invokeMethod(loop, [loop] { loop->quit(); });
        m_thread->wait();
    }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<QEventLoop*> m_loop{nullptr};
    quint16 m_port = 0;
};

void pollJob(benchmark::State& state) {
    MemoryKeychain keychain;
    keychain.items[{TeacherCloud::keyService, TeacherCloud::keyAccount}] =
        R"({"accountID":"00000000-0000-4000-8000-000000000001","sessionToken":"bench","expiresAt":4000000000})";
    Keychain::install(&keychain);
    const testsupport::SelfSigned identity = testsupport::SelfSigned::make();
    ServiceThread service(identity, jobReply(state.range(0) == 1));

    TeacherCloudConfiguration config;
    config.baseURL = QStringLiteral("https://127.0.0.1:%1").arg(service.port());
    config.hostSuffixes = {QStringLiteral(".0.0.1")};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({identity.certificate});
    config.tls = tls;
    TeacherCloud cloud(config);

    auto poll = [&cloud]() -> QCoro::Task<> {
        const common::json::Value reply = co_await cloud.request(
            QStringLiteral("/jobs/00000000-0000-4000-8000-000000000101"), QStringLiteral("GET"), std::nullopt, true, {});
        benchmark::DoNotOptimize(TeacherCloudJob::fromJson(reply));
    };
    double gui = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        bool done = false;
        const double before = threadSeconds();
        auto body = [](decltype(poll)& p, bool& d) -> QCoro::Task<> {
            co_await p();
            d = true;
        };
        auto running = body(poll, done);
        // Waiting for the network thread blocks in the event loop, which costs no CPU time.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gui += threadSeconds() - before;
    }
    state.counters["gui_ms"] = benchmark::Counter(gui * 1000.0 / double(state.iterations()));
    Keychain::install(nullptr);
}
BENCHMARK(pollJob)->Arg(0)->Arg(1)->ArgName("complete")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
