// Encoding, decoding and checking a generated saved document of exactly 10 MiB that uses
// every record list (LargeDocument.h).
// BM_LoadDocument is what reading zave.json costs once its bytes are in memory (header,
// decode, validate); the goal for 10 MiB is under 250 ms. The ...Tree benchmarks code the
// same document through a tree of JSON values, the way records code themselves one by one.

#include "BenchMain.h"
#include "LargeDocument.h"

#include "Common/JsonStream.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace cj = common::json;

namespace {

const ZaveDocument& tenMiB() {
    static const ZaveDocument doc = largedocument::documentOfExactly(10 * 1024 * 1024);
    return doc;
}

const QByteArray& tenMiBBytes() {
    static const QByteArray bytes = tenMiB().encoded();
    return bytes;
}

void BM_EncodeDocument(benchmark::State& state) {
    const ZaveDocument& doc = tenMiB();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.encoded());
    state.SetBytesProcessed(state.iterations() * tenMiBBytes().size());
}

void BM_EncodeDocumentTree(benchmark::State& state) {
    const ZaveDocument& doc = tenMiB();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(cj::writeBytes(doc.toJson(), {.pretty = false, .escapeSlashes = true}));
    state.SetBytesProcessed(state.iterations() * tenMiBBytes().size());
}

void BM_DecodeDocument(benchmark::State& state) {
    const QByteArray& bytes = tenMiBBytes();
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        cj::TextReader reader(std::string_view(bytes.constData(), size_t(bytes.size())));
        benchmark::DoNotOptimize(ZaveDocument::readJson(reader));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeDocumentTree(benchmark::State& state) {
    const QByteArray& bytes = tenMiBBytes();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZaveDocument::fromJson(cj::parse(bytes)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ValidateDocument(benchmark::State& state) {
    const ZaveDocument& doc = tenMiB();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        doc.validate();
}

// Header, decode and validation, as the store reads a file: the in-memory share of a load.
void BM_LoadDocument(benchmark::State& state) {
    const QByteArray& bytes = tenMiBBytes();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZaveDocument::decoded(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel("target < 250 ms");
}

} // namespace

BENCHMARK(BM_EncodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeDocumentTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeDocumentTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ValidateDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
