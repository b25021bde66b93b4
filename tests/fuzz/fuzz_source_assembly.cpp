// Source assembly on files made from the input, in a temporary folder: the
// input is cut at each 0x01 byte into the files a, b, c, ... (at most 8), and
// a is assembled. Include names can reach only those files: an input with a
// '/' is skipped, so no include leaves the folder. A source in the mainImage
// form is also completed, and must trace its lines as before.
#include "shader/compile_report.h"
#include "shader/main_image_form.h"
#include "shader/source_assembly.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMaxFiles = 8;

// The folder's name lives in a plain array: the exit handler that removes
// the folder runs after static strings are destroyed.
char gFolder[] = "/tmp/quillmoth_fuzz_XXXXXX";

std::string fileName(size_t index) { return std::string(gFolder) + "/" + static_cast<char>('a' + index); }

void removeFolder() {
    for (size_t i = 0; i < kMaxFiles; ++i) unlink(fileName(i).c_str());
    rmdir(gFolder);
}

// Made on first use, with the process's stdout (the assembly's messages)
// sent to /dev/null; removed at exit.
void makeFolder() {
    static bool made = false;
    if (made) return;
    if (mkdtemp(gFolder) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    std::atexit(removeFolder);
    made = true;
}

void writeBytes(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The completed source holds the assembled one whole, after the prelude, and
// each of its lines (the first and last few: tracing is linear in the line)
// traces to the same file and line as before.
void checkCompletion(const std::string& text) {
    const std::string completed = completeMainImageForm(text);
    const size_t start = completed.find(text);
    if (start == std::string::npos) std::abort();
    const long shift = static_cast<long>(std::count(completed.begin(), completed.begin() + start, '\n'));
    const std::vector<std::string_view> before = splitSourceLines(text);
    const std::vector<std::string_view> after = splitSourceLines(completed);
    const long count = static_cast<long>(before.size());
    for (long line = 1; line <= count; ++line) {
        if (line > 8 && line <= count - 8) continue;
        std::string fileBefore, fileAfter;
        unsigned lineBefore = 0, lineAfter = 0;
        const bool traced = traceSourceLine(before, line, fileBefore, lineBefore);
        if (traced != traceSourceLine(after, line + shift, fileAfter, lineAfter)) std::abort();
        if (traced && (fileBefore != fileAfter || lineBefore != lineAfter)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.find('/') != std::string_view::npos) return 0;
    makeFolder();

    for (size_t i = 0; i < kMaxFiles; ++i) unlink(fileName(i).c_str());
    size_t start = 0;
    for (size_t i = 0; i < kMaxFiles && start <= input.size(); ++i) {
        const size_t end = std::min(input.find('\x01', start), input.size());
        writeBytes(fileName(i), input.substr(start, end - start));
        start = end + 1;
    }

    std::vector<std::string> files;
    std::vector<int64_t> times;
    const std::string main = fileName(0);
    const std::string text = assembleSourceFile(main, StageFileRecord{files, times});

    if (files.size() != times.size()) std::abort();
    if (!text.empty()) {
        // Framed by the main file's markers, no larger than the limit, and
        // free of NUL bytes (GL would cut the source there).
        const std::string marker = std::string(kFileMarkerPrefix) + main + "\n";
        if (text.size() > kMaxAssembledSourceBytes || text.compare(0, marker.size(), marker) != 0 ||
            text.compare(text.size() - marker.size(), marker.size(), marker) != 0 ||
            text.find('\0') != std::string::npos || files.empty() || files[0] != main)
            std::abort();
        if (isMainImageForm(text)) checkCompletion(text);
    }
    return 0;
}
