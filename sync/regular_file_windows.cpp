// Windows: paths are UTF-8 and opened wide. Opening never blocks on what is
// not a regular file (named pipes live in their own namespace), so the type
// and size are those of the file actually opened.
#include "sync/regular_file.h"

#include "io/wide_path.h"

#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a file";
}

}  // namespace

// The reason starts with a verb so that a caller can put the path before it; an empty string means
// a regular file.
std::string notRegularReason(mode_t mode) {
    return S_ISREG(mode) ? std::string() : std::string("is ") + kindOf(mode) + ", not a regular file";
}

// A path that cannot be examined also gives an empty string, so a missing file is left for the
// open to report.
std::string notRegularReason(const std::string& path) {
    struct _stat64 status;
    if (_wstat64(widePath(path).c_str(), &status) != 0) return std::string();
    return notRegularReason(static_cast<mode_t>(status.st_mode));
}

// On Ok the caller owns result.file and must close it; on the other ways out it is closed here or
// was never opened.
OpenedFile openRegularFile(const std::string& path, uint64_t maxBytes) {
    OpenedFile result;
    // A folder can't be opened as a file at all: say what it is.
    result.why = notRegularReason(path);
    if (!result.why.empty()) {
        result.status = FileOpenStatus::NotRegular;
        return result;
    }
    FILE* file = _wfopen(widePath(path).c_str(), L"rb");
    if (file == nullptr) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        return result;
    }
    // The path may have come to name something else since the first look, so type and size are
    // taken again from the open handle.
    struct _stat64 status;
    if (_fstat64(_fileno(file), &status) != 0) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        std::fclose(file);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.status = FileOpenStatus::NotRegular;
        result.why = notRegularReason(static_cast<mode_t>(status.st_mode));
        std::fclose(file);
        return result;
    }
    // Set before the limit is tested, so a TooLarge result still carries the size, which
    // loadTrackFile puts in its message.
    result.size = static_cast<uint64_t>(status.st_size);
    if (result.size > maxBytes) {
        result.status = FileOpenStatus::TooLarge;
        result.why = "is " + std::to_string(result.size) + " bytes, over the limit of " + std::to_string(maxBytes);
        std::fclose(file);
        return result;
    }
    result.why.clear();
    result.file = file;
    result.status = FileOpenStatus::Ok;
    return result;
}

// On Ok text holds the bytes read up to the end of the file; on failure it is empty and why gives
// the reason.
FileOpenStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    OpenedFile opened = openRegularFile(path, maxBytes);
    if (opened.status != FileOpenStatus::Ok) {
        why = opened.why;
        return opened.status;
    }
    FileOpenStatus status = FileOpenStatus::Ok;
    text.reserve(static_cast<size_t>(opened.size));
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, opened.file)) > 0) {
        // The file can grow after its size was taken, so the limit is applied to the bytes read.
        // text never exceeds maxBytes, so the subtraction cannot wrap: with a limit of 100000 and
        // 65536 read, the next chunk may bring 34464.
        if (got > maxBytes - text.size()) {
            status = FileOpenStatus::TooLarge;
            why = "is over the limit of " + std::to_string(maxBytes) + " bytes";
            break;
        }
        text.append(buffer, got);
    }
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    if (status == FileOpenStatus::Ok && std::ferror(opened.file)) {
        status = FileOpenStatus::CannotOpen;
        why = "read error";
    }
    std::fclose(opened.file);
    if (status != FileOpenStatus::Ok) text.clear();
    return status;
}

// The bytes go to a temporary file beside the target, which is then renamed over it, so a failed
// write leaves the old contents in place.
bool replaceFileContents(const std::string& path, const void* bytes, size_t size, std::string& error) {
    const std::string temp = path + ".tmp";
    const std::wstring wideTemp = widePath(temp);
    FILE* file = _wfopen(wideTemp.c_str(), L"wb");
    if (file == nullptr) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes, 1, size, file) == size;
    // fclose stands first so that it runs after a short write too; its result counts because
    // buffered bytes may reach the file only then.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        error = "cannot write " + temp;
    } else if (!MoveFileExW(wideTemp.c_str(), widePath(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = "cannot rename " + temp + ": error " + std::to_string(GetLastError());
        ok = false;
    }
    if (!ok) DeleteFileW(wideTemp.c_str());
    return ok;
}
