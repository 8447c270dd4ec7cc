// Saving and loading large documents against a plain atomic write of the same bytes.
// Reports, for 10 MiB and 32 MiB (just under the document limit), the time of a verified
// save (encode, staged write, read-back check, backup, replace) and of a load, and the
// plain write + fsync + rename of the same bytes as the baseline. Targets: the verified
// save of 10 MiB within 10 times the plain write (the "ratio" counter, both measured in
// one run), documents under 1 MiB saved in < 20 ms, 10 MiB loaded in < 250 ms.

#include "Veltrane/Model/ZaveFixture.h"
#include "Common/Json.h"
#include "Veltrane/Store/ZaveStore.h"

#include "Common/Files.h"

#include <QCoreApplication>

#include <chrono>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A valid document whose encoding is about targetBytes long: the fixture workspace with
// many extra timeline events.
ZaveDocument documentOfSize(qint64 targetBytes) {
    ZaveDocument doc;
    doc.id = QUuid::createUuid();
    doc.updatedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    doc.workspace.timeline = ZaveFixture::timeline();
    doc.workspace.selectedMeasureID = QStringLiteral("measure-1");
    doc.workspace.mixer = VTMixer::defaultMixer();
    const qint64 perEvent = qint64(common::json::write(doc.workspace.timeline.events[0].toJson()).size()) + 40;
    const qint64 count = targetBytes / perEvent;
    for (qint64 i = 0; i < count; ++i)
        doc.workspace.timeline.events.push_back({QStringLiteral("bench-event-%1").arg(i), VTTimelineConsumer::visuals,
                                                 {QStringLiteral("measure-%1").arg(1 + i % 3), i % 3840}, 0,
                                                 QStringLiteral("bench.visual.marker")});
    return doc;
}

const ZaveDocument& cached(qint64 mib) {
    static std::map<qint64, ZaveDocument> documents;
    auto it = documents.find(mib);
    if (it == documents.end())
        it = documents.emplace(mib, documentOfSize(mib * 1024 * 1024 - 64 * 1024)).first;
    return it->second;
}

void BM_PlainAtomicWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes = cached(state.range(0)).encoded();
    for (auto _ : state)
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_VerifiedSave(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path());
    store.load();
    const ZaveDocument& doc = cached(state.range(0));
    quint64 revision = 1;
    for (auto _ : state)
        store.save(doc, revision++);
    state.SetBytesProcessed(state.iterations() * doc.encoded().size());
}

void BM_Load(benchmark::State& state) {
    QTemporaryDir dir;
    {
        ZaveStoreCore store(dir.path());
        store.load();
        store.save(cached(state.range(0)), 1);
    }
    for (auto _ : state) {
        ZaveStoreCore store(dir.path());
        benchmark::DoNotOptimize(store.load());
    }
}

// Both in one run, so the ratio (verified save ÷ plain write) is read off one counter.
void BM_SaveToPlainRatio(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path() + QStringLiteral("/store"));
    store.load();
    const ZaveDocument& doc = cached(state.range(0));
    const QByteArray bytes = doc.encoded();
    double plain = 0, verified = 0;
    quint64 revision = 1;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        auto t1 = std::chrono::steady_clock::now();
        store.save(doc, revision++);
        auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        verified += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = verified / plain;
}

// The time shown is the save alone; plainMs is a plain atomic write of the same bytes in the
// same run, for telling a slow disk from a slow save on a busy machine.
void BM_SmallDocumentSave(benchmark::State& state) {
    QTemporaryDir dir;
    ZaveStoreCore store(dir.path() + QStringLiteral("/store"));
    store.load();
    const ZaveDocument doc = documentOfSize(512 * 1024);
    const QByteArray bytes = doc.encoded();
    double plain = 0;
    quint64 revision = 1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.save(doc, revision++);
        const auto t1 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["plainMs"] = 1000 * plain / double(state.iterations());
}

// A 32 MiB file whose one member is nothing but opening brackets is refused at the nesting
// limit, not parsed whole.
void BM_RefuseDeepNesting(benchmark::State& state) {
    const QByteArray bytes = "{\"future\":" + QByteArray(32 << 20, '[');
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
BENCHMARK(BM_VerifiedSave)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToPlainRatio)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallDocumentSave)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RefuseDeepNesting)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
