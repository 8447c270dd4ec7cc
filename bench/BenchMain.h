#pragma once

// A benchmark's main: offscreen where no display exists, so every benchmark runs in CI and over
// ssh as it does on a desktop.
//
// Instruction counts beside the times: a time swings with the machine, the instructions of the
// same body do not. A benchmark marks the body it times with `CountedBody`; run under callgrind
// (bench/count-instructions), only those bodies are instrumented, and after each benchmark the
// instructions are dumped under its name with the iterations they ran, so the script prints
// instructions per iteration beside the time of a native run. Outside callgrind the marks cost
// nothing. A benchmark that starts processes has each dump its count at its first frame instead
// (callgrindmarks::dumpStartedProcess, counted with bench/count-instructions --whole).
//
// What a benchmark keeps for the whole run (forTheRun) goes before the application does: a
// window that outlives it crashes on a display.

#include "Callgrind.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

inline void useOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

namespace counting {
// Iterations counted since the last dump, over every run of the benchmark (its trial runs too,
// whose instructions the dump also holds).
inline std::int64_t& iterations() {
    static std::int64_t counted = 0;
    return counted;
}

// Dumps the counted instructions under `label`, as "<label> iterations=<n>", and starts again.
inline void dump(const std::string& label, std::int64_t iterations) {
    const std::string text = label + " iterations=" + std::to_string(iterations);
    CALLGRIND_DUMP_STATS_AT(text.c_str());
}
} // namespace counting

// The body whose instructions count: from construction to destruction, less what is paused
// through it (which also pauses the benchmark's timing). Instrumentation is switched for the
// whole process, so work the body hands to other threads counts too.
class CountedBody {
public:
    explicit CountedBody(benchmark::State& state) : state_(state) { CALLGRIND_START_INSTRUMENTATION; }
    ~CountedBody() {
        CALLGRIND_STOP_INSTRUMENTATION;
        counting::iterations() += std::int64_t(state_.iterations());
    }
    CountedBody(const CountedBody&) = delete;
    CountedBody& operator=(const CountedBody&) = delete;

    void pause() {
        CALLGRIND_STOP_INSTRUMENTATION;
        state_.PauseTiming();
    }
    void resume() {
        state_.ResumeTiming();
        CALLGRIND_START_INSTRUMENTATION;
    }

private:
    benchmark::State& state_;
};

// The console's report, and after each benchmark its counted instructions dumped by name.
class CallgrindDumps : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        if (runs.empty() || counting::iterations() == 0)
            return;
        counting::dump(runs.front().run_name.str(), counting::iterations());
        counting::iterations() = 0;
    }
};

// Iterations of a benchmark whose body is slow: fewer under callgrind, which runs it some
// fifty times slower.
inline int iterationsOutsideCallgrind(int iterations, int underCallgrind = 2) {
    return RUNNING_ON_VALGRIND ? underCallgrind : iterations;
}

namespace keeping {
inline std::vector<std::shared_ptr<void>>& kept() {
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}
} // namespace keeping

// An object made at its first use and kept until the benchmarks have run, then undone, the last
// made first, while the application still exists. For a function's static:
//   static Loaded& loaded = benchsupport::forTheRun<Loaded>();
template <class T, class... Args>
T& forTheRun(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    keeping::kept().push_back(object);
    return *object;
}

inline void undoWhatWasKept() {
    auto& kept = keeping::kept();
    while (!kept.empty())
        kept.pop_back();
}

inline void runSpecified() {
    if (RUNNING_ON_VALGRIND) {
        CallgrindDumps dumps;
        benchmark::RunSpecifiedBenchmarks(&dumps);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
}

// For benchmarks with no Qt application of their own.
inline int runPlainBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    runSpecified();
    undoWhatWasKept();
    benchmark::Shutdown();
    return 0;
}

inline int runBenchmarks(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    return runPlainBenchmarks(argc, argv);
}

} // namespace benchsupport
