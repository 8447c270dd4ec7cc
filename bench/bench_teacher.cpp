// The teacher library's verified save against a plain atomic write of the same bytes, and the
// material catalogue's one-time build and a full search of it. Targets: a library under 1 MiB
// saved in < 20 ms; 10 MiB saved within 10 times the plain write (the "ratio" counter, both
// measured in one run); the catalogue built in < 0.5 s on one core (taskset -c 0; its first build
// in the process apart, with nothing kept from an earlier one); a search of the whole catalogue
// < 50 ms.

#include "BenchMain.h"
#include "TeacherLibrary.h"

#include "Common/Base64.h"
#include "Common/Json.h"
#include "Common/Files.h"
#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

// A library of saved lessons about targetBytes long: transcripts, notes, e-mails, materials
// from the catalogue and diagram images, as a season of real lessons holds them.
TeacherLedger libraryOfSize(qint64 targetBytes) {
    TeacherLedger ledger;
    const TeacherStudent student{QUuid::createUuid(), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"),
                                 QStringLiteral("Guitar"), QStringLiteral("Barre chords and a steady groove")};
    ledger.students = {student};
    const auto& catalogue = TeacherMaterialCatalog::all();
    const QString image = QString::fromLatin1(common::base64::encode(QByteArray(24 * 1024, '\x5a')));
    qint64 size = 0;
    for (int n = 0; size < targetBytes; ++n) {
        TeacherLesson lesson = benchteacher::savedLesson(student, 8e8 + n * 604800.0);
        TeacherResult& result = *lesson.result;
        for (int m = 0; m < 3; ++m)
            result.materials.push_back(catalogue[size_t((n * 7 + m * 131) % int(catalogue.size()))]);
        for (const auto& m : result.materials)
            result.diagrams->push_back({QUuid::createUuid(), m.id, QStringLiteral("Lesson.png"), image});
        lesson.materials = result.materials;
        ledger.lessons.push_back(std::move(lesson));
        size += qint64(common::json::write(ledger.lessons.back().toJson()).size());
    }
    return ledger;
}

const TeacherLedger& cachedLibrary(qint64 kib) {
    static std::map<qint64, TeacherLedger> libraries;
    auto it = libraries.find(kib);
    if (it == libraries.end())
        it = libraries.emplace(kib, libraryOfSize(kib * 1024)).first;
    return it->second;
}

void BM_TeacherPlainAtomicWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes = common::json::writeBytes(cachedLibrary(state.range(0)).toJson());
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_TeacherVerifiedSave(benchmark::State& state) {
    QTemporaryDir dir;
    const TeacherDisk disk(dir.path() + QStringLiteral("/VeltraneTeacher"));
    const TeacherLedger& ledger = cachedLibrary(state.range(0));
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        disk.save(ledger);
    state.SetBytesProcessed(state.iterations() * qint64(common::json::write(ledger.toJson()).size()));
}

// Both in one run, so the ratio (verified save ÷ plain write) is read off one counter.
void BM_TeacherSaveToPlainRatio(benchmark::State& state) {
    QTemporaryDir dir;
    const TeacherDisk disk(dir.path() + QStringLiteral("/VeltraneTeacher"));
    const TeacherLedger& ledger = cachedLibrary(state.range(0));
    const QByteArray bytes = common::json::writeBytes(ledger.toJson());
    double plain = 0, verified = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        common::files::writeAtomically(dir.path() + QStringLiteral("/plain.json"), bytes);
        const auto t1 = std::chrono::steady_clock::now();
        disk.save(ledger);
        const auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        verified += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = verified / plain;
}

// The process's first build, as the app's first read makes it: nothing it works out is kept
// from an earlier build. Registered first, so it runs before anything else reads the catalogue.
void BM_CatalogueFirstBuild(benchmark::State& state) {
    double entries = 0;
    {
        benchsupport::CountedBody counted(state);
        for (auto _ : state)
            entries = double(TeacherMaterialCatalog::all().size());
    }
    state.counters["entries"] = entries;
}

void BM_CatalogueBuild(benchmark::State& state) {
    {
        benchsupport::CountedBody counted(state);
        for (auto _ : state)
            benchmark::DoNotOptimize(TeacherMaterialCatalog::build());
    }
    state.counters["entries"] = double(TeacherMaterialCatalog::all().size());
}

void BM_CatalogueSearch(benchmark::State& state) {
    const auto& all = TeacherMaterialCatalog::all();
    const QStringList queries{QStringLiteral("c sharp minor scale"), QStringLiteral("two five one in e flat"),
                              QStringLiteral("a minor 7 arpeggio"), QStringLiteral("funk strumming")};
    int i = 0;
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(TeacherMaterialCatalog::search(queries[i++ % queries.size()], all, 150));
}

} // namespace

BENCHMARK(BM_CatalogueFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TeacherPlainAtomicWrite)->Arg(1000)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TeacherVerifiedSave)->Arg(1000)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TeacherSaveToPlainRatio)->Arg(10240)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatalogueBuild)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatalogueSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    return 0;
}
