// The paired computer's client on loopback HTTPS, the service running on a thread of its own.
// Targets: from a pairing to the first healthy reply (a new client, its TLS handshake with the
// pin check, "/health") < 1 s; one job poll (request, reply, decoding) costs < 1 ms of the GUI
// thread's CPU time, which is what the "gui_cpu_ms" counter shows.

#include "BenchMain.h"
#include "AwaitTask.h"
#include "Common/Json.h"
#include "support/TeacherWrapUpService.h"
#include "Veltrane/Teacher/TeacherClient.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The service on its own thread, so its work is not counted as the app's.
struct ServiceThread {
    ServiceThread() {
        thread.start();
        QMetaObject::invokeMethod(
            context.get(),
            [this] {
                service = std::make_unique<testsupport::TeacherWrapUpService>(identity);
                service->listen();
                service->pollsBeforeComplete = 1'000'000'000; // a job that never ends
                endpoint = service->endpoint();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceThread() {
        QMetaObject::invokeMethod(context.get(), [this] { service.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    TeacherPairing pairing() const {
        return {1, endpoint, QString(40, QLatin1Char('t')), testsupport::TeacherWrapUpService::pin(identity)};
    }

    testsupport::SelfSigned identity = testsupport::SelfSigned::make();
    QThread thread;
    std::unique_ptr<QObject> context = [this] {
        auto o = std::make_unique<QObject>();
        o->moveToThread(&thread);
        return o;
    }();
    std::unique_ptr<testsupport::TeacherWrapUpService> service;
    QString endpoint;
};

ServiceThread& serviceThread() {
    static ServiceThread* running = new ServiceThread;
    return *running;
}

void BM_PairingToFirstHealthyReply(benchmark::State& state) {
    const TeacherPairing pairing = serviceThread().pairing();
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        auto client = std::make_unique<TeacherClient>(pairing);
        benchsupport::awaitTask(client->dataRequest(QStringLiteral("/health"), "GET"));
    }
}
BENCHMARK(BM_PairingToFirstHealthyReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobPollGuiThreadTime(benchmark::State& state) {
    const TeacherPairing pairing = serviceThread().pairing();
    TeacherClient client(pairing);
    const QString job = TeacherClient::jobPath(QUuid::createUuid());
    const std::optional<QByteArray> metadata = QByteArray("{}");
    benchsupport::awaitTask(client.dataRequest(job, "POST", metadata));
    const std::optional<QByteArray> transcript = QByteArray(R"({"text":"We worked on the C major scale today."})");
    benchsupport::awaitTask(client.dataRequest(job + QStringLiteral("/transcript"), "PUT", transcript));
    double cpu = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        auto poll = [&]() -> QCoro::Task<> {
            const QByteArray reply = co_await client.dataRequest(job, "GET");
            benchmark::DoNotOptimize(TeacherJobState::fromJson(common::json::parse(reply)));
        };
        // The event loop spins while waiting; only the poll's own work is counted, so the wait
        // blocks in the event dispatcher instead of busy-polling.
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await poll();
            done = true;
        };
        auto running = body();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cpu += threadCpuSeconds() - before;
    }
    state.counters["gui_cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}
BENCHMARK(BM_JobPollGuiThreadTime)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
