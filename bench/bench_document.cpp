// Encoding, decoding and checking a generated saved document of exactly 10 MiB that uses
// every record list (LargeDocument.h).
// BM_LoadDocument is what reading zave.json costs once its bytes are in memory (header,
// decode, validate); the goal for 10 MiB is under 250 ms. The ...Tree benchmarks code the
// same document through a tree of JSON values, the way records code themselves one by one.
// The ...Journal, ...StemProjects, ...GuitarSamples, ...LessonMaterial and ...Recordings
// benchmarks code one part of it alone, each rate per MiB of that part's text.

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

// One part of the document as text, written and read on its own: the rate per MiB of each
// part shows a record whose coding is slower than the rest.
template <class T>
std::string partText(const T& part) {
    cj::TextWriter w({.escapeSlashes = true});
    cj::writeTo(w, part);
    return w.takeString();
}

template <class T>
void encodePart(benchmark::State& state, const T& part) {
    const size_t size = partText(part).size();
    for (auto _ : state) {
        cj::TextWriter w({.escapeSlashes = true}, size);
        cj::writeTo(w, part);
        benchmark::DoNotOptimize(w.takeString());
    }
    state.SetBytesProcessed(state.iterations() * qint64(size));
}

template <class T>
void decodePart(benchmark::State& state, const T& part) {
    const std::string text = partText(part);
    for (auto _ : state) {
        cj::TextReader reader(text);
        benchmark::DoNotOptimize(cj::readFrom<T>(reader));
    }
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

const std::vector<ZaveLessonMaterial>& materials() {
    static const std::vector<ZaveLessonMaterial> all = [] {
        std::vector<ZaveLessonMaterial> out;
        for (const auto& kept : tenMiB().keptLessons)
            if (kept.assignedMaterial)
                out.push_back(*kept.assignedMaterial);
        return out;
    }();
    return all;
}

void BM_EncodeJournal(benchmark::State& state) { encodePart(state, *tenMiB().practiceJournal); }
void BM_DecodeJournal(benchmark::State& state) { decodePart(state, *tenMiB().practiceJournal); }
void BM_EncodeStemProjects(benchmark::State& state) { encodePart(state, tenMiB().audioLibrary->projects); }
void BM_DecodeStemProjects(benchmark::State& state) { decodePart(state, tenMiB().audioLibrary->projects); }
void BM_EncodeGuitarSamples(benchmark::State& state) { encodePart(state, *tenMiB().guitarSamples); }
void BM_DecodeGuitarSamples(benchmark::State& state) { decodePart(state, *tenMiB().guitarSamples); }
void BM_EncodeLessonMaterial(benchmark::State& state) { encodePart(state, materials()); }
void BM_DecodeLessonMaterial(benchmark::State& state) { decodePart(state, materials()); }
// A part whose records have always streamed, for comparison.
void BM_EncodeRecordings(benchmark::State& state) { encodePart(state, *tenMiB().recordings); }
void BM_DecodeRecordings(benchmark::State& state) { decodePart(state, *tenMiB().recordings); }

} // namespace

BENCHMARK(BM_EncodeJournal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeJournal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeStemProjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeStemProjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeGuitarSamples)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DecodeGuitarSamples)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EncodeLessonMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeLessonMaterial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeRecordings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeRecordings)->Unit(benchmark::kMillisecond)->UseRealTime();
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
