// Reading the pictures of a production: four 4096x4096 RGBA PNGs, each read
// and decoded whole, the first alone and the four in turn. The pictures are
// made once into the build folder with the tools' PNG writer: gradients under
// a little noise, so they compress about as a painted or photographed picture
// does rather than as a flat logo.
#include "image/picture_file.h"
#include "image/png_writer.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDir = QUILLMOTH_BINARY_DIR "/bench-pictures";
constexpr int kSide = 4096;
constexpr int kPictures = 4;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The n-th picture's file, made when it is missing; "" when it can't be.
std::string pictureFile(int n) {
    const std::string path = kDir + "/picture" + std::to_string(n) + ".png";
    if (exists(path)) return path;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(n + 1);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 29);  // 0..7
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            p[0] = static_cast<uint8_t>((x >> 4) + jitter);
            p[1] = static_cast<uint8_t>((y >> 4) + jitter + n * 40);
            p[2] = static_cast<uint8_t>(((x + y) >> 5) + jitter);
            p[3] = static_cast<uint8_t>(255 - ((x * y) >> 20));
        }
    }
    std::string error;
    if (!png::writePng(path, kSide, kSide, 4, pixels.data(), static_cast<std::ptrdiff_t>(kSide) * 4, error)) return "";
    return path;
}

void readPictures(benchmark::State& state, int count) {
    std::vector<std::string> paths;
    for (int n = 0; n < count; ++n) {
        paths.push_back(pictureFile(n));
        if (paths.back().empty()) {
            state.SkipWithError("could not make the pictures");
            return;
        }
    }
    std::vector<Picture> pictures(paths.size());
    double fileBytes = 0;
    for (const std::string& path : paths) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0) fileBytes += static_cast<double>(info.st_size);
    }
    for (auto _ : state) {
        for (size_t n = 0; n < paths.size(); ++n) {
            std::string error;
            if (!readPictureFile(paths[n], pictures[n], error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            benchmark::DoNotOptimize(pictures[n].pixels.data());
        }
    }
    double pixelBytes = 0;
    for (const Picture& picture : pictures) pixelBytes += static_cast<double>(picture.pixels.size());
    state.counters["pixel_MiB"] = pixelBytes / (1 << 20);
    state.counters["file_MiB"] = fileBytes / (1 << 20);
}

void BM_ReadFirstPicture4096(benchmark::State& state) { readPictures(state, 1); }
void BM_ReadFourPictures4096(benchmark::State& state) { readPictures(state, kPictures); }

// The four at once, a thread each: what a loader that reads a production's
// pictures side by side would wait.
void BM_ReadFourPictures4096OnFourThreads(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int n = 0; n < kPictures; ++n) paths.push_back(pictureFile(n));
    for (const std::string& path : paths) {
        if (path.empty()) {
            state.SkipWithError("could not make the pictures");
            return;
        }
    }
    std::vector<Picture> pictures(paths.size());
    std::vector<std::string> errors(paths.size());
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (size_t n = 0; n < paths.size(); ++n)
            threads.emplace_back([&, n] { readPictureFile(paths[n], pictures[n], errors[n]); });
        for (std::thread& thread : threads) thread.join();
        for (const std::string& error : errors) {
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
    }
}

BENCHMARK(BM_ReadFirstPicture4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFourPictures4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadFourPictures4096OnFourThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
