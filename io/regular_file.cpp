// What is the same on every system: the reasons and reading a whole file.
// The system calls are in regular_file_posix.cpp and regular_file_windows.cpp.
#include "io/regular_file.h"

namespace {

const char* describeKind(FileKind kind) {
    switch (kind) {
    case FileKind::Regular: return "a regular file";
    case FileKind::Directory: return "a directory";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::CharDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Socket: return "a socket";
    // Other has no wording of its own and falls to the last return; with no default label, a
    // compiler can warn when a new kind is missing here.
    case FileKind::Other: break;
    }
    return "not a file";
}

}  // namespace

// Callers test the result for emptiness, so "" must stay reserved for a regular file.
std::string notRegularReason(FileKind kind) {
    return kind == FileKind::Regular ? std::string() : std::string("is ") + describeKind(kind) + ", not a regular file";
}

OpenedFile checkOpenedFile(const FileInfo& info, uint64_t maxBytes) {
    OpenedFile result;
    if (info.kind != FileKind::Regular) {
        result.status = FileOpenStatus::NotRegular;
        result.why = notRegularReason(info.kind);
        return result;
    }
    // Set before the limit check, so a TooLarge result carries the size too. A file of exactly
    // maxBytes passes.
    result.size = info.size;
    if (result.size > maxBytes) {
        result.status = FileOpenStatus::TooLarge;
        result.why = "is " + std::to_string(result.size) + " bytes, over the limit of " + std::to_string(maxBytes);
        return result;
    }
    result.status = FileOpenStatus::Ok;
    return result;
}

std::string notRegularReason(const std::string& path) {
    FileInfo info;
    // The same "" as for a regular file, so after a failed open the caller falls back to the
    // system's error.
    if (!fileInfo(path, info)) return std::string();
    return notRegularReason(info.kind);
}

FileOpenStatus readRegularFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    OpenedFile opened = openRegularFile(path, maxBytes);
    if (opened.status != FileOpenStatus::Ok) {
        why = opened.why;
        return opened.status;
    }
    FileOpenStatus status = FileOpenStatus::Ok;
    // Only saves reallocations: the loop reads to the end whatever size was seen at the open.
    text.reserve(static_cast<size_t>(opened.size));
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, opened.file)) > 0) {
        // Subtracting can't wrap, since text never exceeds maxBytes. With a limit of 100000, a
        // first 65536 bytes leave room for 34464.
        if (got > maxBytes - text.size()) {
            // Grew while being read.
            status = FileOpenStatus::TooLarge;
            why = "is over the limit of " + std::to_string(maxBytes) + " bytes";
            break;
        }
        text.append(buffer, got);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and has to be
    // asked before fclose.
    if (status == FileOpenStatus::Ok && std::ferror(opened.file)) {
        status = FileOpenStatus::CannotOpen;
        why = "read error";
    }
    std::fclose(opened.file);
    if (status != FileOpenStatus::Ok) text.clear();
    return status;
}
