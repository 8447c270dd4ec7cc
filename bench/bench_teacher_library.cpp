// A year's teacher library as the app keeps it: 1,200 saved lessons, each with seven catalogue
// materials (in the lesson and in its wrap-up, their links in the e-mail) and their diagrams
// drawn by the preview renderer and kept as the library keeps them. Targets: the verified save
// of the whole year < 250 ms, the file < 60 MB. Printed beside them: the bytes one diagram
// takes as a plain PNG and as kept, and the time keeping one takes.

#include "BenchMain.h"
#include "TeacherLibrary.h"

#include "Common/Base64.h"
#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int kLessons = 1200;
constexpr int kMaterials = 7;

struct DrawnDiagrams {
    std::map<QUuid, QString> kept; // base64 of the kept PNG, one per material
    double plainBytes = 0;         // mean PNG size as Qt writes the drawn image
    double keptBytes = 0;          // mean kept PNG size
};

// The materials a year of lessons draws on, each drawn once.
const std::vector<TeacherMaterial>& yearMaterials() {
    static const std::vector<TeacherMaterial> materials = [] {
        std::vector<TeacherMaterial> out;
        const auto& catalogue = TeacherMaterialCatalog::all();
        for (std::size_t i = 0; out.size() < 60 && i < catalogue.size(); i += 37)
            if (catalogue[i].diagram)
                out.push_back(catalogue[i]);
        return out;
    }();
    return materials;
}

const DrawnDiagrams& drawnDiagrams() {
    static const DrawnDiagrams drawn = [] {
        DrawnDiagrams d;
        int n = 0;
        for (const TeacherMaterial& m : yearMaterials()) {
            const auto image = TeacherPreviewRenderer::render(*m.diagram);
            if (!image)
                continue;
            QByteArray plain;
            QBuffer buffer(&plain);
            buffer.open(QIODevice::WriteOnly);
            image->save(&buffer, "PNG");
            const QByteArray kept = TeacherPreviewRenderer::keptPng(*image);
            d.plainBytes += double(plain.size());
            d.keptBytes += double(kept.size());
            d.kept[m.id] = QString::fromLatin1(common::base64::encode(kept));
            ++n;
        }
        d.plainBytes /= std::max(1, n);
        d.keptBytes /= std::max(1, n);
        return d;
    }();
    return drawn;
}

// The year: one lesson a week for each of 24 students over fifty weeks.
const TeacherLedger& yearLibrary() {
    static const TeacherLedger ledger = [] {
        TeacherLedger l;
        const auto& materials = yearMaterials();
        const DrawnDiagrams& drawn = drawnDiagrams();
        for (int s = 0; s < 24; ++s)
            l.students.push_back({QUuid::createUuid(), QStringLiteral("Student %1").arg(s + 1),
                                  QStringLiteral("student%1@example.com").arg(s + 1), QStringLiteral("Guitar"),
                                  QStringLiteral("Barre chords and a steady groove")});
        for (int n = 0; n < kLessons; ++n) {
            TeacherLesson lesson = benchteacher::savedLesson(l.students[std::size_t(n % 24)], 8e8 + n * 25200.0);
            TeacherResult& result = *lesson.result;
            for (int m = 0; m < kMaterials; ++m) {
                const TeacherMaterial& material = materials[std::size_t((n * 3 + m * 11) % int(materials.size()))];
                result.materials.push_back(material);
                result.emailBody += QStringLiteral("\n\n") + material.title + QLatin1Char('\n') + material.url;
                const auto kept = drawn.kept.find(material.id);
                if (kept != drawn.kept.end())
                    result.diagrams->push_back({QUuid::createUuid(), material.id,
                                                QStringLiteral("Lesson-") + material.id.toString(QUuid::WithoutBraces).toUpper()
                                                    + QStringLiteral(".png"),
                                                kept->second});
            }
            lesson.materials = result.materials;
            l.lessons.push_back(std::move(lesson));
        }
        return l;
    }();
    return ledger;
}

void BM_TeacherYearLibrarySave(benchmark::State& state) {
    QTemporaryDir dir;
    const TeacherDisk disk(dir.path() + QStringLiteral("/VeltraneTeacher"));
    const TeacherLedger& ledger = yearLibrary();
    const DrawnDiagrams& drawn = drawnDiagrams();
    for (auto _ : state) {
        benchsupport::CountedBody counted(state);
        disk.save(ledger);
    }
    state.counters["lessons"] = double(ledger.lessons.size());
    state.counters["file_MB"] = double(QFileInfo(disk.libraryPath()).size()) / (1024.0 * 1024.0);
    state.counters["diagram_plain_KB"] = drawn.plainBytes / 1024.0;
    state.counters["diagram_kept_KB"] = drawn.keptBytes / 1024.0;
}

// Keeping one drawn diagram (the palette and its encoding), as a wrap-up's diagrams are kept.
void BM_TeacherKeptDiagram(benchmark::State& state) {
    const auto image = TeacherPreviewRenderer::render(*yearMaterials().front().diagram);
    if (!image) {
        state.SkipWithError("the diagram does not draw");
        return;
    }
    for (auto _ : state) {
        benchsupport::CountedBody counted(state);
        benchmark::DoNotOptimize(TeacherPreviewRenderer::keptPng(*image));
    }
}

} // namespace

BENCHMARK(BM_TeacherKeptDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TeacherYearLibrarySave)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
