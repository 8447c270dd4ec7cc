// Opening Saved music with 2,000 saved setups: from making the My Music page to the first
// frame that shows the open section, and the memory that costs (resident set before making
// the page and after that frame). The first opening of the process also compiles the page's
// types; it is reported apart ("first_ms", "first_rss_MB"). Runs offscreen where no display
// exists.

#include "BenchSupport.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)

namespace {

constexpr int setupCount = 2000;

struct Library : benchsupport::LoadedSession {
    Library() {
        session.saveSetup(QStringLiteral("Groove"));
        std::vector<ZaveSavedSetup> setups;
        for (int i = 0; i < setupCount; ++i) {
            ZaveSavedSetup setup = session.savedSetups().front();
            setup.id = QUuid::createUuid();
            // Names repeat, as a student's "Groove" saved again and again.
            setup.title = QStringLiteral("Groove %1").arg(i % 40);
            setup.workspace.tempoBPM = 60 + i % 120;
            setup.savedAt = setup.savedAt.addSecs(-60 * i);
            setups.push_back(std::move(setup));
        }
        session.setSavedSetups(std::move(setups));
    }
};

struct Opening {
    double ms = -1;
    double residentMB = 0;
    int rows = 0;
};

// Makes the page, opens Saved music as a click would and waits for the frame that shows it.
Opening open(QQmlEngine& engine, ZaveSession& session) {
    Opening result;
    const double before = benchsupport::residentMB();
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<QQuickWindow>();
    window->resize(420, 900);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Veltrane.MyMusicScreens\nMyMusicPage {}", QUrl(QStringLiteral("file:///bench.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
    if (!page)
        return result;
    page->setProperty("session", QVariant::fromValue<QObject*>(&session));
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(420, 900));
    QQuickItem* header = benchsupport::findItem(page.get(), QStringLiteral("library.section.savedMusic"));
    if (!header)
        return result;
    QMetaObject::invokeMethod(header, "clicked");
    benchsupport::waitForFrame(*window, [&] { window->show(); });
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    result.residentMB = benchsupport::residentMB() - before;
    if (QQuickItem* list = benchsupport::findItem(page.get(), QStringLiteral("setup.list")))
        if (auto* content = list->property("contentItem").value<QQuickItem*>())
            result.rows = int(content->childItems().size());
    page.reset();
    window.reset();
    QCoreApplication::processEvents();
    return result;
}

void BM_OpenSavedMusicWith2000Setups(benchmark::State& state) {
    static Library& library = benchsupport::forTheRun<Library>();
    static QQmlEngine& engine = benchsupport::forTheRun<QQmlEngine>();
    static bool ready = (benchsupport::addAppImports(engine), true);
    (void)ready;
    static const Opening first = open(engine, library.session);
    state.counters["first_ms"] = first.ms;
    state.counters["first_rss_MB"] = first.residentMB;
    state.counters["setups"] = double(library.session.savedSetups().size());
    Opening last;
    benchsupport::CountedBody counted(state);
    for (auto _ : state) {
        last = open(engine, library.session);
        if (last.ms < 0) {
            state.SkipWithError("the page never drew Saved music");
            break;
        }
        state.SetIterationTime(last.ms / 1000);
    }
    state.counters["rss_MB"] = last.residentMB;
    state.counters["rows_made"] = last.rows;
}

} // namespace

BENCHMARK(BM_OpenSavedMusicWith2000Setups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) { return benchsupport::runBenchmarks(argc, argv); }
