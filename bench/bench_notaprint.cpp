// Times one notaprint run per diagram kind, as a whole process (start-up, fonts, drawing,
// PNG encoding and the atomic write), the way a caller outside the app uses it. The target
// is under 40 ms for every kind on a quiet machine (median of the repetitions).
//
// On a shared, busy machine absolute times drift; to compare two builds under the same
// load, set NOTAPRINT_BASELINE to another notaprint binary: each kind then runs that one
// ("baseline/…") right before this build's ("notaprint/…").

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Builds one JSON description per diagram kind, writes it to a scratch folder and times a child
// process that turns it into a PNG. The descriptions come from small generators with fixed
// patterns, so two runs measure the same input. main registers the timed bodies while it writes
// the input files, then runs them, and deletes the folder last because the bodies read and write
// there. A child that cannot be started, dies or exits with a non-zero code ends its benchmark
// with an error instead of a time.
extern char** environ;

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Numbers the entries so that they differ: strings(12, "K") gives "K0" to "K11". Starting from
// json::array() keeps the result an empty array, not null, when n is 0.
json strings(int n, const std::string& prefix) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(prefix + std::to_string(i));
    return a;
}

std::string notationGroove() {
    json notes = json::array();
    int id = 0;
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            for (int step = 0; step < 4; ++step) {
                char uuid[40];
                // The counter runs on across bars and is raised before each note, so no two notes
                // share an id. The text is 36 characters plus the terminator, which fits the
                // 40-byte buffer; the tenth note ends in 00000000000a.
                std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012x", ++id);
                notes.push_back({{"id", uuid}, {"role", "hatClosed"}, {"bar", bar}, {"beat", beat}, {"step", step},
                                 {"articulation", step == 0 ? "accent" : "normal"}});
                // Steps 0 and 2 carry a second note under the hi-hat, a kick on beats 0 and 2 and
                // a snare on beats 1 and 3. That makes 6 notes a beat and 96 in the whole groove.
                if (step % 2 == 0) {
                    std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012x", ++id);
                    notes.push_back({{"id", uuid}, {"role", beat % 2 ? "snare" : "kick"}, {"bar", bar}, {"beat", beat},
                                     {"step", step}, {"articulation", step == 2 ? "ghost" : "normal"}});
                }
            }
    // The 16 subdivisions are one entry for each beat of the 4 bars, each 4 to match the step loop
    // above. Changing a loop bound means changing bars, beats and this list with it.
    json groove = {{"title", "Sixteenths"}, {"tempo", 96}, {"swing", 50}, {"bars", 4}, {"beats", 4},
                   {"denominator", 4}, {"subdivisions", std::vector<int>(16, 4)}, {"notes", notes}};
    // Returned as text, because the description carries the groove as a JSON string inside the
    // outer JSON, not as a nested object.
    return groove.dump();
}

// The name is both the file stem and the benchmark's name, so it must be unique even where two
// entries share a "kind", as groove_notation and groove_grid do. The pointer is not copied; here
// it points at string literals.
struct Kind {
    const char* name;
    json description;
};

std::vector<Kind> kinds() {
    json frets = json::array();
    for (int i = 0; i < 8; ++i)
        frets.push_back({-1, 3, 2, 0, 1, 0});
    json dots = json::array();
    // 18 dots, three on each of six strings. The third number wraps at 12: s = 1, f = 7 gives 12 %
    // 12 = 0.
    for (int s = 0; s < 6; ++s)
        for (int f : {5, 7, 8})
            dots.push_back({s, f, (s * 5 + f) % 12});
    json strum = json::array();
    // Marks fall on multiples of 3: down at 0, 6 and 12, up at 3, 9 and 15, a dot elsewhere.
    for (int i = 0; i < 16; ++i)
        strum.push_back(i % 3 ? "·" : (i % 2 ? "↑" : "↓"));
    json rows = json::array();
    for (int i = 0; i < 24; ++i)
        rows.push_back("× · × · × · × · × · × · × · × ·");
    auto base = [](const char* kind) {
        return json{{"kind", kind}, {"title", "Benchmark diagram"}, {"caption", "Timed · as a whole process"}};
    };
    std::vector<Kind> out;
    auto add = [&](const char* name, json d, json extra) {
        // Merges the kind's own fields into the shared ones; a key present in both takes the value
        // from extra. Both must be JSON objects, or update throws.
        d.update(extra);
        out.push_back({name, d});
    };
    add("circle", base("circle"), {{"notes", strings(12, "K")}, {"chords", strings(12, "m")}});
    add("progression", base("progression"),
        {{"chords", strings(8, "C")}, {"durations", std::vector<double>(8, 1)}, {"progressionFrets", frets}});
    add("groove_notation", base("groove"), {{"grooveNotation", notationGroove()}});
    add("groove_grid", base("groove"), {{"notes", strings(24, "lane")}, {"chords", rows}, {"counts", strings(4, "1 e & a")}});
    add("strum", base("strum"), {{"counts", strings(16, "c")}, {"strumA", strum}, {"strumB", strum}});
    add("chord", base("chord"), {{"notes", {"C", "E", "G"}}, {"chordFrets", {-1, 3, 2, 0, 1, 0}}});
    add("fretboard", base("scale"), {{"notes", {"A", "C", "D", "E", "G"}}, {"dots", dots}, {"tonic", 9}});
    add("keyboard", base("scale"), {{"pitches", {48, 52, 55, 60, 64, 67, 72, 76, 79, 83}}});
    return out;
}

// Returns the child's exit code, or -1 when it could not be spawned, could not be waited for or
// was ended by a signal. waitpid also reaps the child, so repeated runs leave no zombies behind.
int runOnce(const std::string& program, const std::string& input, const std::string& output) {
    // posix_spawn wants an array of non-const pointers ended by a null. The strings must outlive
    // the call, which the reference parameters ensure.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(input.c_str()),
                            const_cast<char*>(output.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    // The process id keeps two benchmark runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bench_notaprint_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::pair<std::string, std::string>> programs;
    // An empty variable counts as unset.
    if (const char* baseline = std::getenv("NOTAPRINT_BASELINE"); baseline && *baseline)
        programs.emplace_back("baseline/", baseline);
    programs.emplace_back("notaprint/", NOTAPRINT_PATH);
    for (const Kind& kind : kinds()) {
        const std::string input = (dir / (std::string(kind.name) + ".json")).string();
        const std::string output = (dir / (std::string(kind.name) + ".png")).string();
        // The temporary stream is closed at the end of this statement, so the whole description is
        // on disk before a child opens it.
        std::ofstream(input) << kind.description.dump();
        for (const auto& [prefix, program] : programs) {
            // Captured by value: the body runs later, from RunSpecifiedBenchmarks, when this
            // loop's strings are gone.
            const auto run = [program, input, output](benchmark::State& state) {
                for (auto _ : state) {
                    if (runOnce(program, input, output) != 0) {
                        state.SkipWithError("notaprint failed");
                        // SkipWithError does not leave the loop by itself.
                        break;
                    }
                }
            };
            benchmark::RegisterBenchmark((prefix + kind.name).c_str(), run)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(dir);
    return 0;
}
