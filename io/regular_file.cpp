#include "sync/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

}  // namespace

std::string notRegularReason(mode_t mode) {
    return S_ISREG(mode) ? std::string() : std::string("is ") + kindOf(mode) + ", not a regular file";
}

std::string notRegularReason(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return std::string();
    return notRegularReason(status.st_mode);
}

OpenedFile openRegularFile(const std::string& path, uint64_t maxBytes) {
    OpenedFile result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer. Regular files ignore the flag for reads; it is cleared anyway.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A socket can't be opened at all; say what it is rather than ENXIO.
        result.why = notRegularReason(path);
        if (!result.why.empty()) {
            result.status = FileOpenStatus::NotRegular;
        } else {
            result.status = FileOpenStatus::CannotOpen;
            result.why = std::string("cannot open: ") + std::strerror(error);
        }
        return result;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        close(fd);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.status = FileOpenStatus::NotRegular;
        result.why = notRegularReason(status.st_mode);
        close(fd);
        return result;
    }
    result.size = static_cast<uint64_t>(status.st_size);
    if (result.size > maxBytes) {
        result.status = FileOpenStatus::TooLarge;
        result.why = "is " + std::to_string(result.size) + " bytes, over the limit of " + std::to_string(maxBytes);
        close(fd);
        return result;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result.file = fdopen(fd, "rb");
    if (result.file == nullptr) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        close(fd);
        return result;
    }
    result.status = FileOpenStatus::Ok;
    return result;
}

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
        if (got > maxBytes - text.size()) {
            // Grew while being read.
            status = FileOpenStatus::TooLarge;
            why = "is over the limit of " + std::to_string(maxBytes) + " bytes";
            break;
        }
        text.append(buffer, got);
    }
    if (status == FileOpenStatus::Ok && std::ferror(opened.file)) {
        status = FileOpenStatus::CannotOpen;
        why = "read error";
    }
    std::fclose(opened.file);
    if (status != FileOpenStatus::Ok) text.clear();
    return status;
}

bool replaceFileContents(const std::string& path, const void* bytes, size_t size, std::string& error) {
    const std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes, 1, size, file) == size;
    ok = (std::fclose(file) == 0) && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            error = "cannot rename " + temp + ": " + ec.message();
            ok = false;
        }
    } else {
        error = "cannot write " + temp;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
    }
    return ok;
}
