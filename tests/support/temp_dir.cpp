#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // A name nobody holds, made by this call alone (create_directory is
    // false when it exists): mkdtemp's rule, on every system.
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count())};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "quillmoth-test-";
        for (int i = 0; i < 8; ++i) name += letters[random() % (sizeof letters - 1)];
        const fs::path candidate = base / name;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate.u8string();
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

WorkingDirectory::WorkingDirectory(const std::string& directory) {
    std::error_code ec;
    previous_ = fs::current_path(ec).string();
    if (ec) return;  // no way back, so stay where we are
    fs::current_path(directory, ec);
    entered_ = !ec;
}

WorkingDirectory::~WorkingDirectory() { restore(); }

bool WorkingDirectory::restore() {
    if (!entered_) return true;
    entered_ = false;
    std::error_code ec;
    fs::current_path(previous_, ec);
    return !ec;
}

void writeFile(const std::string& path, const std::string& content) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ignored;  // then the file can't be opened, which the test's checks see
    if (!parent.empty()) fs::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& content) {
    writeFile(path, std::string(content.begin(), content.end()));
}

bool readFile(const std::string& path, std::string& content) {
    content.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    content = text.str();
    return true;
}

std::string readFile(const std::string& path) {
    std::string content;
    readFile(path, content);
    return content;
}

std::vector<std::string> listFiles(const std::string& directory) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        files.push_back(fs::relative(entry.path(), directory).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}
