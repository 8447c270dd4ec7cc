// Saving and loading large documents against a plain atomic write of the same bytes.
// The documents encode to exactly the size in their names (LargeDocument.h; 32 MiB is the
// document limit itself). Reported:
// - a verified save (validate and encode, write, fsync, read-back check, backup, rename, folder
//   fsync) beside a plain write + fsync + rename + folder fsync of the same bytes, measured
//   in one run ("ratio"; target <= 3 for 10 MiB) and per MiB (linear up to 32 MiB);
// - documents under 1 MiB (target < 20 ms);
// - a load as the app makes it at start-up: a fresh process, a previous-save backup present
//   (target < 250 ms for 10 MiB); mode 1 first drops both files from the page cache, mode 2
//   is the same load without a backup, for comparison.

#include "BenchMain.h"
#include "LargeDocument.h"

#include "Common/Files.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

const ZaveDocument& cached(qint64 mib) {
    static std::map<qint64, ZaveDocument> documents;
    auto it = documents.find(mib);
    if (it == documents.end())
        it = documents.emplace(mib, largedocument::documentOfExactly(mib * kMiB)).first;
    return it->second;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PlainAtomicWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes = cached(state.range(0)).encoded();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The time shown is the save; msPerMiB shows whether time grows with size linearly.
void BM_VerifiedSave(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path());
    store.load();
    const ZaveDocument& doc = cached(state.range(0));
    const qint64 size = doc.encoded().size();
    // The app saves again and again: the first save's buffers are not what a save costs.
    store.save(doc, 1);
    quint64 revision = 2;
    double total = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.save(doc, revision++);
        total += seconds(std::chrono::steady_clock::now() - t0);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MiB"] = double(size) / kMiB;
    state.counters["msPerMiB"] = 1000 * total / double(state.iterations()) / (double(size) / kMiB);
}

// Both in one run, so the ratio (verified save / plain write) is read off one counter.
void BM_SaveToPlainRatio(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path() + QStringLiteral("/store"));
    store.load();
    const ZaveDocument& doc = cached(state.range(0));
    const QByteArray bytes = doc.encoded();
    store.save(doc, 1);
    double plain = 0, verified = 0;
    quint64 revision = 2;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        const auto t1 = std::chrono::steady_clock::now();
        store.save(doc, revision++);
        const auto t2 = std::chrono::steady_clock::now();
        plain += seconds(t1 - t0);
        verified += seconds(t2 - t1);
    }
    state.counters["ratio"] = verified / plain;
    state.counters["plainMs"] = 1000 * plain / double(state.iterations());
    state.counters["saveMs"] = 1000 * verified / double(state.iterations());
}

// The save split in parts: the file work alone (verified write: write, fsync, read-back, rename,
// folder fsync) against the plain write of the same bytes ("ratio"), and the CPU work of
// validating ("validateMs") and encoding ("encodeMs") the document, each alone. A save of a
// large document runs the last two side by side, so it costs about the longer of them.
void BM_SaveParts(benchmark::State& state) {
    QTemporaryDir dir;
    const ZaveDocument& doc = cached(state.range(0));
    const QByteArray bytes = doc.encoded();
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    std::string buffer;
    double plain = 0, verified = 0, validate = 0, encode = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        const auto t1 = std::chrono::steady_clock::now();
        common::files::writeVerified(dir.path() + QStringLiteral("/zave.json"), view, {});
        const auto t2 = std::chrono::steady_clock::now();
        doc.validate();
        const auto t3 = std::chrono::steady_clock::now();
        doc.encodeInto(buffer);
        const auto t4 = std::chrono::steady_clock::now();
        plain += seconds(t1 - t0);
        verified += seconds(t2 - t1);
        validate += seconds(t3 - t2);
        encode += seconds(t4 - t3);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = verified / plain;
    state.counters["plainMs"] = 1000 * plain / n;
    state.counters["verifiedWriteMs"] = 1000 * verified / n;
    state.counters["validateMs"] = 1000 * validate / n;
    state.counters["encodeMs"] = 1000 * encode / n;
}

// The time shown is the save alone; plainMs is a plain atomic write of the same bytes in the
// same run, for telling a slow disk from a slow save on a busy machine.
void BM_SmallDocumentSave(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path() + QStringLiteral("/store"));
    store.load();
    const ZaveDocument doc = largedocument::documentOfExactly(state.range(0) * 1024);
    const QByteArray bytes = doc.encoded();
    double plain = 0;
    quint64 revision = 1;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.save(doc, revision++);
        const auto t1 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        plain += seconds(t2 - t1);
    }
    state.counters["plainMs"] = 1000 * plain / double(state.iterations());
}

// A store folder holding the document as zave.json and an earlier save as its backup, both
// written by the store as the app writes them.
QString storeWithBackup(const QTemporaryDir& dir, qint64 mib) {
    const QString root = dir.path() + QStringLiteral("/store");
    ZaveStoreCore store(root);
    store.load();
    ZaveDocument earlier = cached(mib);
    earlier.updatedAt = earlier.updatedAt.addSecs(-60);
    store.save(earlier, 1);
    store.save(cached(mib), 2);
    return root;
}

void dropFromPageCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Each iteration starts this program again with --load-once; the time is the child's own
// measure of constructing the store and loading, as the app's start does.
void BM_LoadInAFreshProcess(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = storeWithBackup(dir, state.range(0));
    const bool cold = state.range(1) == 1;
    // Mode 2: the same load without a backup, to show what checking the backup costs.
    const bool withoutBackup = state.range(1) == 2;
    if (withoutBackup)
        QFile::remove(root + QStringLiteral("/zave.previous.json"));
    bool backupSeen = true;
    double processMs = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        if (cold) {
            dropFromPageCache(root + QStringLiteral("/zave.json"));
            dropFromPageCache(root + QStringLiteral("/zave.previous.json"));
        }
        const auto t0 = std::chrono::steady_clock::now();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-once"), root});
        if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
            state.SkipWithError("the loading process failed");
            return;
        }
        processMs += 1000 * seconds(std::chrono::steady_clock::now() - t0);
        const QList<QByteArray> answer = child.readAllStandardOutput().trimmed().split(' ');
        if (answer.size() != 2) {
            state.SkipWithError("the loading process gave no figure");
            return;
        }
        backupSeen = backupSeen && answer[1] == (withoutBackup ? "0" : "1");
        state.SetIterationTime(answer[0].toDouble() / 1000);
    }
    if (!backupSeen)
        state.SkipWithError("the backup was not found recoverable");
    state.counters["processMs"] = processMs / double(state.iterations());
    state.SetLabel(cold ? "cold page cache, target < 250 ms" : withoutBackup ? "no backup (reference)" : "target < 250 ms");
}

int loadOnce(const char* root) {
    const auto t0 = std::chrono::steady_clock::now();
    ZaveStoreCore store(QString::fromLocal8Bit(root));
    const ZaveStoreLoad load = store.load();
    const double ms = 1000 * seconds(std::chrono::steady_clock::now() - t0);
    if (!load.document)
        return 1;
    std::printf("%.3f %d\n", ms, load.hasRecoverableBackup ? 1 : 0);
    return 0;
}

// A 32 MiB file whose one member is nothing but opening brackets is refused at the nesting
// limit, not parsed whole.
void BM_RefuseDeepNesting(benchmark::State& state) {
    const QByteArray bytes = "{\"future\":" + QByteArray(32 << 20, '[');
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        try {
            ZaveDocument::decoded(bytes);
            state.SkipWithError("deep nesting was accepted");
        } catch (const common::DecodingError&) {
        }
    }
}

} // namespace

BENCHMARK(BM_PlainAtomicWrite)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VerifiedSave)->Arg(1)->Arg(10)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SaveToPlainRatio)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SaveParts)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SmallDocumentSave)->Arg(512)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadInAFreshProcess)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({32, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK(BM_RefuseDeepNesting)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0)
        return loadOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
