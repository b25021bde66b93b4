// The Windows system calls behind io/regular_file.h: wide paths, handles
// asked for their type, and a C runtime FILE* made from the handle.
#include "io/regular_file.h"
#include "io/windows_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FILETIME counts 100 ns steps from 1601-01-01; 1970 is this many later.
constexpr int64_t kUnixEpochIn100Ns = 116444736000000000LL;

int64_t nanosecondsSince1970(const FILETIME& time) {
    const int64_t steps = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (steps - kUnixEpochIn100Ns) * 100;
}

uint64_t sizeOf(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

FileKind kindOfAttributes(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
}

// What an open handle is. Only a disk file or folder has times, a size and
// an identity; a pipe or a device (NUL, CON, COM1) has none of them.
bool infoOfHandle(HANDLE handle, FileInfo& info) {
    info = FileInfo();
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: info.kind = FileKind::CharDevice; return true;
    case FILE_TYPE_PIPE:
        // A named pipe is what a FIFO is elsewhere: the same words for it.
        info.kind = FileKind::Fifo;
        return true;
    default: info.kind = FileKind::Other; return true;
    }
    BY_HANDLE_FILE_INFORMATION data;
    if (!GetFileInformationByHandle(handle, &data)) return false;
    info.kind = kindOfAttributes(data.dwFileAttributes);
    info.size = info.kind == FileKind::Regular ? sizeOf(data.nFileSizeHigh, data.nFileSizeLow) : 0;
    info.modifiedNs = nanosecondsSince1970(data.ftLastWriteTime);
    info.device = data.dwVolumeSerialNumber;
    info.fileId = sizeOf(data.nFileIndexHigh, data.nFileIndexLow);
    return true;
}

HANDLE openHandle(const std::wstring& path, DWORD access) {
    // Backup semantics let a folder open too, so that it can be named.
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool fileInfo(const std::string& path, FileInfo& info) {
    const std::wstring wide = widen(path);
    // No access asked: only the file's facts, which works on files others
    // hold open for writing.
    const HANDLE handle = openHandle(wide, 0);
    if (handle != INVALID_HANDLE_VALUE) {
        const bool known = infoOfHandle(handle, info);
        CloseHandle(handle);
        if (known) return true;
    }
    // Held by someone who shares nothing: its attributes still tell, without
    // an identity.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
    info = FileInfo();
    info.kind = kindOfAttributes(data.dwFileAttributes);
    info.size = info.kind == FileKind::Regular ? sizeOf(data.nFileSizeHigh, data.nFileSizeLow) : 0;
    info.modifiedNs = nanosecondsSince1970(data.ftLastWriteTime);
    return true;
}

OpenedFile openRegularFile(const std::string& path, uint64_t maxBytes) {
    OpenedFile result;
    // Opening never waits here: a pipe without a free end fails at once.
    const HANDLE handle = openHandle(widen(path), GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.why = notRegularReason(path);
        if (!result.why.empty()) {
            result.status = FileOpenStatus::NotRegular;
        } else {
            result.status = FileOpenStatus::CannotOpen;
            result.why = "cannot open: " + windowsErrorText(error);
        }
        return result;
    }
    FileInfo info;
    if (!infoOfHandle(handle, info)) {
        result.why = "cannot open: " + windowsErrorText(GetLastError());
        CloseHandle(handle);
        return result;
    }
    const OpenedFile checked = checkOpenedFile(info, maxBytes);
    if (checked.status != FileOpenStatus::Ok) {
        CloseHandle(handle);
        return checked;
    }
    result.size = checked.size;
    // The C runtime takes the handle over: closing the FILE* closes it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        CloseHandle(handle);
        return result;
    }
    result.file = _fdopen(fd, "rb");
    if (result.file == nullptr) {
        result.why = std::string("cannot open: ") + std::strerror(errno);
        _close(fd);
        return result;
    }
    result.status = FileOpenStatus::Ok;
    return result;
}

bool renameOver(const std::string& from, const std::string& to, std::string& why) {
    // Write-through: the rename is on disk when this returns, like the
    // contents written before it.
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = windowsErrorText(GetLastError());
    return false;
}

bool removeFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) != 0; }

FILE* openFile(const char* path, const char* mode) {
    const std::wstring wide = widen(path);
    if (wide.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(wide.c_str(), widen(mode).c_str());
}

NewFileStatus createNewFile(const std::string& path, FILE*& file, std::string& why) {
    file = nullptr;
    const HANDLE handle =
        CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFileStatus::Exists;
        why = windowsErrorText(error);
        return NewFileStatus::Failed;
    }
    // The C runtime takes the handle over: closing the FILE* closes it.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        why = std::strerror(errno);
        CloseHandle(handle);
        removeFile(path);
        return NewFileStatus::Failed;
    }
    file = _fdopen(fd, "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        _close(fd);
        removeFile(path);
        return NewFileStatus::Failed;
    }
    return NewFileStatus::Created;
}

bool seekFile(FILE* file, int64_t offset, int origin) { return _fseeki64(file, offset, origin) == 0; }

int64_t tellFile(FILE* file) { return _ftelli64(file); }
