// Files for tests: a fresh directory that cleans up after itself, a guard
// that works in another directory for a while, and whole-file reads and
// writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A new, empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute, without a trailing '/'; empty when it couldn't be made.
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// Makes `directory` the working directory until restore() or destruction
// puts the previous one back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& directory);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    // The directory was entered.
    bool ok() const { return entered_; }
    // Goes back to the previous directory now; false when that fails. Does
    // nothing (and is true) when the directory was never entered or already
    // left.
    bool restore();

private:
    std::string previous_;
    bool entered_ = false;
};

// Writes the bytes of `content` to the file, creating its folders.
void writeFile(const std::string& path, const std::string& content);
void writeFile(const std::string& path, const std::vector<unsigned char>& content);
// Runs `write`, which writes the file at `path`, as an editor's save that a
// watcher must see: where file times are coarse and the file's stamp would
// not change, its time moves a second on.
void saveAsAnEditorDoes(const std::string& path, const std::function<void()>& write);
// The same for `content` written whole.
void saveAsAnEditorDoes(const std::string& path, const std::string& content);
// The whole file, or "" when it can't be read.
std::string readFile(const std::string& path);
// The whole file into `content`; false when it can't be opened or read.
bool readFile(const std::string& path, std::string& content);
// Every file and folder under a directory, relative paths, sorted.
std::vector<std::string> listFiles(const std::string& directory);
