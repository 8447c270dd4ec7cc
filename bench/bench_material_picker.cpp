// The finished-lesson material picker's search, one keystroke at a time: typing "F minor blues"
// letter by letter searches the prepared catalogue (one material per title, normal forms made
// once) each time, as the picker does 180 ms after the last change. Target: < 50 ms per
// keystroke. Also the one-time preparation, away from the screen: grouping by title, sorting
// and the search index.

#include "BenchMain.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/screens/TeacherMaterialPickerModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

const TeacherMaterialSearchIndex& index() {
    static const TeacherMaterialSearchIndex prepared(
        TeacherMaterialPickerModel::prepareCatalogue(TeacherMaterialCatalog::all()));
    return prepared;
}

void BM_PickerSearchPerKeystroke(benchmark::State& state) {
    const QString typed = QStringLiteral("F minor blues");
    const auto& prepared = index();
    const int keystroke = int(state.range(0));
    const QString text = typed.left(keystroke);
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(prepared.search(text, 150));
    state.SetLabel(("\"" + text + "\" over " + QString::number(prepared.materials().size()) + " materials").toStdString());
}
BENCHMARK(BM_PickerSearchPerKeystroke)->DenseRange(1, 13)->Unit(benchmark::kMillisecond);

void BM_PickerPrepareCatalogue(benchmark::State& state) {
    const auto& all = TeacherMaterialCatalog::all();
    benchsupport::CountedBody counted(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(TeacherMaterialSearchIndex(TeacherMaterialPickerModel::prepareCatalogue(all)));
}
BENCHMARK(BM_PickerPrepareCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::runSpecified();
    benchmark::Shutdown();
    return 0;
}
