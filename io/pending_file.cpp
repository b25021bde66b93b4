/*
 * Builds a file beside its final path and puts it in place by renaming. create claims a free
 * temporary name, the caller writes through file(), and commit closes and renames. A non-empty
 * temporaryPath_ means there is still a file to rename or remove, which abandon and the destructor
 * go by.
 */
#include "io/pending_file.h"

#include "io/path_name.h"
#include "io/process.h"
#include "io/regular_file.h"

#include <cerrno>
#include <cstring>

std::string temporaryPathFor(const std::string& finalPath, long processId, int attempt) {
    // Spliced into the caller's own spelling of the folder, so that a path
    // written with '/' stays so on Windows too.
    const std::string name = fileNameOf(finalPath);
    // For "out/a.png", process 42 and attempt 1 the result is "out/.a.png.part-42-1"; attempt 0
    // ends at "42".
    std::string temporary =
        finalPath.substr(0, finalPath.size() - name.size()) + "." + name + ".part-" + std::to_string(processId);
    if (attempt > 0) temporary += "-" + std::to_string(attempt);
    return temporary;
}

PendingFile::~PendingFile() { abandon(); }

bool PendingFile::create(const std::string& finalPath, std::string& why) {
    abandon();
    // A name left by an earlier run of the same process id, or taken by a
    // writer of the same path in this process, is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporaryPathFor(finalPath, processId(), attempt);
        switch (createNewFile(temporary, file_, why)) {
        case NewFileStatus::Created:
            // Stored only once the file is made, so a failed create leaves abandon no name to
            // remove, least of all another writer's.
            finalPath_ = finalPath;
            temporaryPath_ = temporary;
            return true;
        case NewFileStatus::Exists: continue;
        case NewFileStatus::Failed: return false;
        }
    }
    why = "every temporary name beside it is taken";
    return false;
}

bool PendingFile::close(std::string& why) {
    if (file_ == nullptr) return true;
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so the pointer goes either way; abandon would
    // otherwise close it again.
    file_ = nullptr;
    if (!closed) why = std::strerror(errno);
    return closed;
}

bool PendingFile::commit(std::string& why) {
    if (temporaryPath_.empty()) {
        why = "no file was started";
        return false;
    }
    // Closing comes first because it writes out buffered bytes: if that fails, the rename is
    // skipped.
    if (!close(why) || !renameOver(temporaryPath_, finalPath_, why)) {
        abandon();
        return false;
    }
    // The name is given up after the rename, or the destructor would remove whatever file had
    // taken it since.
    temporaryPath_.clear();
    return true;
}

void PendingFile::abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporaryPath_.empty()) removeFile(temporaryPath_);
    temporaryPath_.clear();
}

bool replaceFileContents(const std::string& path, const void* bytes, size_t size, std::string& error) {
    PendingFile file;
    std::string why;
    if (!file.create(path, why)) {
        error = "cannot create " + path + ": " + why;
        return false;
    }
    if (std::fwrite(bytes, 1, size, file.file()) != size) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        // The error text is built before the destructor of `file` removes the temporary file.
        return false;
    }
    if (!file.commit(why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}
