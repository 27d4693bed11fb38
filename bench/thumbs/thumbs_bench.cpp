// Previews of a folder of library pictures made the way the application
// makes them (two at a time, like the blocking pool on a 2-core machine):
// pictures per second and the process's peak memory.
//
//   thumbs_bench DATA_DIR [threads]
// DATA_DIR is an application data folder whose "projects" folder holds the
// pictures (anywhere below it); the ".thumbs" cache is emptied first.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "library/library_root.hpp"
#include "settings/settings.hpp"
#include "thumbs/thumbs.hpp"

namespace fs = std::filesystem;
using namespace lumarro;

namespace {

std::vector<std::string> pictures;
int threads = 2;

void BM_Thumbnails(benchmark::State& state) {
    size_t failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(thumbs_dir());
        state.ResumeTiming();
        std::atomic<size_t> next{0}, errors{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t i; (i = next++) < pictures.size();) {
                    auto r = visual_thumb(pictures[i]);
                    if (!r) {
                        if (errors++ == 0) std::fprintf(stderr, "%s: %s\n", pictures[i].c_str(), r.error().c_str());
                    }
                }
            });
        for (auto& th : pool) th.join();
        failed += errors;
    }
    struct rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["pictures_per_second"] =
        benchmark::Counter(static_cast<double>(pictures.size() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.counters["failed"] = static_cast<double>(failed);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: thumbs_bench DATA_DIR [threads]\n");
        return 2;
    }
    record_app_data_dir(argv[1]);
    if (argc >= 3) threads = std::max(1, std::atoi(argv[2]));
    for (const auto& e : fs::recursive_directory_iterator(projects_root())) {
        if (e.path().string().find("/.thumbs") != std::string::npos) continue;
        if (e.is_regular_file()) pictures.push_back(e.path().string());
    }
    std::sort(pictures.begin(), pictures.end());
    std::fprintf(stderr, "%zu pictures, %d threads\n", pictures.size(), threads);
    benchmark::RegisterBenchmark("Thumbnails", BM_Thumbnails)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
