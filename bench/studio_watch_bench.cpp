// How soon the studio's file watcher sees a save made by another thread (as
// an editor would, a new file renamed over the old), and what the check costs
// on a frame where nothing changed. The timed fallback is measured alongside,
// as the studio looked before the kernel's reports.
#include "io/file_watcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A folder of its own under the temporary directory, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quillmoth_watch_bench_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void save(const std::string& target, int round) {
    const std::string temp = target + ".saving";
    if (FILE* file = std::fopen(temp.c_str(), "wb")) {
        std::fprintf(file, "// round %d\nvoid main() {}\n", round);
        std::fclose(file);
    }
}

// The system's reports refused: the watcher polls.
WatchCalls withoutReports() {
    WatchCalls calls = systemWatchCalls();
    calls.open = [](std::string& why) -> void* {
        why = "refused by the benchmark";
        return nullptr;
    };
    return calls;
}

// One round: another thread renames a new file over the old at a random
// moment within a poll period; this one checks as fast as it can until the
// watcher fires. The time from the rename's return to that check is the
// round's (0 when the report was there first).
void BM_SaveToDetection(benchmark::State& state) {
    const bool kernel = state.range(0) != 0;
    BenchFolder folder;
    if (folder.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string target = folder.path() + "/scene.glsl";
    save(target, 0);
    fs::rename(target + ".saving", target);
    FileWatcher watcher(kernel ? systemWatchCalls() : withoutReports());
    watcher.watchFolderOf(target);
    watcher.possiblyChanged(steadySeconds());

    std::mt19937 random(7);
    // Reports need no phase; the timer's ticks do.
    std::uniform_real_distribution<double> phase(0.0, kernel ? 0.002 : FileWatcher::kPollSeconds);
    std::vector<double> rounds;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The new file is written before the round: its own reports are not
        // the save's.
        save(target, round);
        watcher.possiblyChanged(steadySeconds());
        std::atomic<double> renaming{0.0};
        std::atomic<double> renamed{0.0};
        const double delay = phase(random);
        std::thread editor([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            renaming = steadySeconds();
            fs::rename(target + ".saving", target);
            renamed = steadySeconds();
        });
        // A fire counts once the rename has begun; a timer's tick before it
        // is no detection.
        double fired = 0.0;
        while (fired == 0.0 || renamed.load() == 0.0) {
            if (watcher.possiblyChanged(steadySeconds()) && renaming.load() > 0.0 && fired == 0.0)
                fired = steadySeconds();
        }
        editor.join();
        const double seconds = std::max(0.0, fired - renamed.load());
        rounds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(rounds.begin(), rounds.end());
    state.counters["median_ms"] = rounds[rounds.size() / 2] * 1e3;
    state.counters["max_ms"] = rounds.back() * 1e3;
}
BENCHMARK(BM_SaveToDetection)
    ->ArgName("kernel")
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToDetection)
    ->ArgName("kernel")
    ->Arg(0)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame with nothing saved: one read that finds nothing.
void BM_IdleCheck(benchmark::State& state) {
    BenchFolder folder;
    FileWatcher watcher;
    for (const char* sub : {"/shader", "/shader/lib", "/rocket"}) {
        fs::create_directories(folder.path() + sub);
        watcher.watchFolder(folder.path() + sub);
    }
    const double now = steadySeconds();
    watcher.possiblyChanged(now);
    for (auto _ : state) benchmark::DoNotOptimize(watcher.possiblyChanged(now));
}
BENCHMARK(BM_IdleCheck);

}  // namespace
