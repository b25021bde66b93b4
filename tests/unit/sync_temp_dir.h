// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Owns the directory from construction to destruction. Declare it before a SyncWorkingDir that
// enters it: destruction runs in reverse, so the working directory is restored before the folder
// is removed.
class SyncTempDir {
public:
    SyncTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoth_sync_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // copy. On failure path_ stays empty, which is what ok() reports.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            path_ = buffer.data();
        }
    }
    ~SyncTempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    // A copy would remove the same directory a second time.
    SyncTempDir(const SyncTempDir&) = delete;
    SyncTempDir& operator=(const SyncTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

    // Writes `bytes` to `relative` under the directory, creating folders.
    void write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        FILE* f = std::fopen(file.string().c_str(), "wb");
        if (f != nullptr) {
            // An empty `bytes` still leaves a file, of length zero, because fopen has already
            // created it.
            if (!bytes.empty()) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            }
            std::fclose(f);
        }
    }

private:
    std::filesystem::path path_;
};

// Restores the working directory when it goes out of scope.
class SyncWorkingDir {
public:
    // saved_ is initialised before the body changes the directory, which is shared by the whole
    // process.
    explicit SyncWorkingDir(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~SyncWorkingDir() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    SyncWorkingDir(const SyncWorkingDir&) = delete;
    SyncWorkingDir& operator=(const SyncWorkingDir&) = delete;

private:
    std::filesystem::path saved_;
};
