// The POSIX system calls behind io/regular_file.h.
#include "io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A mode holds exactly one file type, so the order of the tests doesn't matter.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode)) return FileKind::CharDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

FileInfo infoOf(const struct stat& status) {
    FileInfo info;
    info.kind = kindOf(status.st_mode);
    info.size = static_cast<uint64_t>(status.st_size);
    // Widened to 64 bits before multiplying, so that a narrower time_t can't overflow: 2 s and 5
    // ns give 2000000005.
    info.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    info.device = static_cast<uint64_t>(status.st_dev);
    info.fileId = static_cast<uint64_t>(status.st_ino);
    return info;
}

}  // namespace

bool fileInfo(const std::string& path, FileInfo& info) {
    struct stat status;
    // stat follows symbolic links, so a link to a directory is reported as a directory. On failure
    // info keeps what it held.
    if (stat(path.c_str(), &status) != 0) return false;
    info = infoOf(status);
    return true;
}

OpenedFile openRegularFile(const std::string& path, uint64_t maxBytes) {
    OpenedFile result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer. Regular files ignore the flag for reads; it is cleared anyway.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first: the stat call inside notRegularReason can overwrite errno.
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
    // Asks the descriptor, not the path, so the verdict holds for the opened file even if the path
    // is replaced meanwhile. On failure the status keeps its default, CannotOpen.
    if (fstat(fd, &status) != 0) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        close(fd);
        return result;
    }
    const OpenedFile checked = checkOpenedFile(infoOf(status), maxBytes);
    // The refusal can be returned as it is, with a null file, but the descriptor is still owned
    // here and has to be closed.
    if (checked.status != FileOpenStatus::Ok) {
        close(fd);
        return checked;
    }
    result.size = checked.size;
    const int flags = fcntl(fd, F_GETFL);
    // A failed F_GETFL gives -1, which has every bit set and must not be written back as flags.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here the FILE* owns the descriptor, and the caller's fclose closes both. If fdopen
    // fails, ownership stays here.
    result.file = fdopen(fd, "rb");
    if (result.file == nullptr) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        close(fd);
        return result;
    }
    // Set last, so that the early returns above can't report Ok without a file.
    result.status = FileOpenStatus::Ok;
    return result;
}

bool renameOver(const std::string& from, const std::string& to, std::string& why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

FILE* openFile(const char* path, const char* mode) { return std::fopen(path, mode); }

NewFileStatus createNewFile(const std::string& path, FILE*& file, std::string& why) {
    file = nullptr;
    // O_CREAT with O_EXCL makes the check and the creation one step, so two programs can't both
    // create the file. The umask narrows 0666.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return NewFileStatus::Exists;
        why = std::strerror(errno);
        return NewFileStatus::Failed;
    }
    file = fdopen(fd, "wb");
    if (file == nullptr) {
        // Read before close and remove, which can change errno.
        why = std::strerror(errno);
        close(fd);
        // This call created the file, so it takes it away again; left behind, it would make the
        // next try return Exists.
        std::remove(path.c_str());
        return NewFileStatus::Failed;
    }
    return NewFileStatus::Created;
}

bool seekFile(FILE* file, int64_t offset, int origin) { return fseeko(file, static_cast<off_t>(offset), origin) == 0; }

// A failed ftello gives -1, which the widening keeps.
int64_t tellFile(FILE* file) { return static_cast<int64_t>(ftello(file)); }
