/*
 * Gives tests a scratch directory of their own, a scoped change of working directory, and
 * whole-file reads and writes. The two classes use the error-code forms of the filesystem calls,
 * so their failures show in ok() or restore() and not as exceptions. The writing helpers that take
 * content end in the string form of writeFile. Declare a WorkingDirectory after the TempDir it
 * enters, so that it is left before the directory is removed.
 */
#include "support/temp_dir.h"

#include "io/file_stamp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // A fresh random name on every system (no mkdtemp on Windows): making
    // the folder fails when the name is taken, so it is ours alone.
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "quillmoth-test-%08x%04x", static_cast<unsigned>(entropy()),
                      static_cast<unsigned>(entropy() & 0xFFFF));
        const fs::path candidate = base / name;
        // A name already taken by a directory gives false without an error, so the result has to
        // be tested as well as ec.
        if (fs::create_directory(candidate, ec) && !ec) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
            path_ = candidate.string();
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // path_ is set only after this object made the directory, so nothing else can be removed here.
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
    // Cleared before the attempt, so the destructor doesn't try again after an explicit restore(),
    // even one that failed.
    entered_ = false;
    std::error_code ec;
    fs::current_path(previous_, ec);
    return !ec;
}

void writeFile(const std::string& path, const std::string& content) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ignored;  // then the file can't be opened, which the test's checks see
    if (!parent.empty()) fs::create_directories(parent, ignored);
    // Binary mode keeps newline bytes as they are on Windows too.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& content) {
    writeFile(path, std::string(content.begin(), content.end()));
}

bool readFile(const std::string& path, std::string& content) {
    // Cleared first, so a failed read leaves an empty string and not the caller's old text.
    content.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    content = text.str();
    return true;
}

void saveAsAnEditorDoes(const std::string& path, const std::function<void()>& write) {
    const FileStamp before = stampFile(path);
    write();
    if (sameStamp(before, stampFile(path)))
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
}

void saveAsAnEditorDoes(const std::string& path, const std::string& content) {
    saveAsAnEditorDoes(path, [&] { writeFile(path, content); });
}

std::string readFile(const std::string& path) {
    std::string content;
    readFile(path, content);
    return content;
}

std::vector<std::string> listFiles(const std::string& directory) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        // generic_string() separates with '/' on every system, so one expected list serves them
        // all.
        files.push_back(fs::relative(entry.path(), directory).generic_string());
    }
    // The iterator's order is unspecified; sorting makes lists comparable.
    std::sort(files.begin(), files.end());
    return files;
}
