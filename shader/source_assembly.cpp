#include "shader/source_assembly.h"

#include "io/regular_file.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The line of text that starts at `offset`, by the rules of splitSourceLines,
// with `offset` moved to the next one; false past the last line.
bool nextSourceLine(std::string_view text, size_t& offset, std::string_view& line) {
    if (offset >= text.size()) return false;
    const size_t end = text.find('\n', offset);
    if (end == std::string_view::npos) {
        line = text.substr(offset);
        offset = text.size();
        return true;
    }
    size_t lineEnd = end;
    if (lineEnd > offset && text[lineEnd - 1] == '\r') --lineEnd;
    line = text.substr(offset, lineEnd - offset);
    offset = end + 1;
    return true;
}

}  // namespace

std::vector<std::string_view> splitSourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t offset = 0;
    std::string_view line;
    while (nextSourceLine(text, offset, line)) lines.push_back(line);
    return lines;
}

std::string_view directoryOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool isIncludeLine(std::string_view line) { return line.substr(0, kIncludePrefix.size()) == kIncludePrefix; }

std::string_view includedName(std::string_view line) {
    // "#include " then an opening delimiter, the name, a closing delimiter.
    constexpr size_t nameStart = 10;
    if (line.size() < nameStart + 1) return {};
    return line.substr(nameStart, line.size() - nameStart - 1);
}

bool readSourceFile(const std::string& path, std::string& text) {
    std::string why;
    return readRegularFile(path, kMaxAssembledSourceBytes, text, why) == FileOpenStatus::Ok;
}

namespace {

// What one look at a path tells: the file's identity, for the include-cycle
// check, and its modification time, for the record.
struct FileStatus {
    bool known;  // the look succeeded
    FileInfo info;
};

FileStatus statFile(const std::string& path) {
    FileStatus status{false, FileInfo()};
    status.known = fileInfo(path, status.info);
    return status;
}

// Whole seconds since 1970, rounded down as a file system's seconds are.
int64_t wholeSeconds(int64_t nanoseconds) {
    const int64_t perSecond = 1000000000;
    return nanoseconds >= 0 ? nanoseconds / perSecond : -((-nanoseconds + perSecond - 1) / perSecond);
}

int64_t modificationTime(const FileStatus& status, const std::string& path) {
    if (!status.known) {
        std::printf("[shader] stat failed for '%s'\n", path.c_str());
        return -1;
    }
    return wholeSeconds(status.info.modifiedNs);
}

void printSizeLimit(const std::string& path) {
    std::printf("[shader] Source over the %zu MiB limit at '%s'\n", kMaxAssembledSourceBytes >> 20, path.c_str());
}

// A file being assembled: its text, and how far its lines have been copied.
// Its includes are expanded while it is on the stack.
struct OpenFile {
    std::string path;
    FileStatus status;
    std::string text;
    size_t next = 0;  // offset of the next line in text
};

class Assembler {
public:
    explicit Assembler(StageFileRecord record) : record_(record) {}

    // Appends the framed text of the file at path to out; false on failure.
    // Iterative: the stack of open files is an explicit one.
    bool assemble(const std::string& path, std::string& out) {
        if (!open(path, out)) return false;
        while (!stack_.empty()) {
            std::string_view line;
            if (!nextSourceLine(stack_.back().text, stack_.back().next, line)) {
                appendMarker(stack_.back().path, out);
                stack_.pop_back();
                // The empty line that stands in for the include line.
                if (!stack_.empty()) out.push_back('\n');
            } else if (isIncludeLine(line)) {
                std::string includedPath(directoryOf(stack_.back().path));
                std::string_view name = includedName(line);
                includedPath.append(name.data(), name.size());
                if (name.empty()) {
                    // Too short to hold a name between two delimiters: no file
                    // can be meant, so it fails like a file that isn't there.
                    std::printf("[shader] Unable to open file '%s'\n", includedPath.c_str());
                    return false;
                }
                if (!open(includedPath, out)) return false;
            } else {
                out.append(line.data(), line.size());
                out.push_back('\n');
            }
            // A line is at most one file, itself within the limit, so out
            // never grows past twice the limit before this stops it.
            if (out.size() > kMaxAssembledSourceBytes) {
                printSizeLimit(stack_.empty() ? path : stack_.back().path);
                return false;
            }
        }
        return true;
    }

private:
    // Reads the file at path and pushes it, its opening marker written;
    // false after printing why it can't be.
    bool open(const std::string& path, std::string& out) {
        // One stat gives both the identity and the recorded time, and a cycle
        // is caught before the file is read again.
        OpenFile file{path, statFile(path), std::string()};
        if (isOpen(file)) {
            std::printf("[shader] Include cycle at '%s'\n", path.c_str());
            return false;
        }
        if (stack_.size() > kMaxIncludeDepth) {
            std::printf("[shader] Include depth over %zu at '%s'\n", kMaxIncludeDepth, path.c_str());
            return false;
        }
        std::string why;
        switch (readRegularFile(path, kMaxAssembledSourceBytes, file.text, why)) {
        case FileOpenStatus::Ok: break;
        case FileOpenStatus::TooLarge: printSizeLimit(path); return false;
        case FileOpenStatus::NotRegular:
            std::printf("[shader] Unable to open file '%s'\n", path.c_str());
            // A directory has always failed with the line above alone.
            if (file.status.info.kind != FileKind::Directory)
                std::printf("[shader] '%s' %s\n", path.c_str(), why.c_str());
            return false;
        case FileOpenStatus::CannotOpen: std::printf("[shader] Unable to open file '%s'\n", path.c_str()); return false;
        }
        record_.files.push_back(path);
        record_.times.push_back(modificationTime(file.status, path));

        // GL takes the source as a C string: a NUL would silently end it.
        size_t nul = file.text.find('\0');
        if (nul != std::string::npos) {
            size_t line = 1 + static_cast<size_t>(std::count(file.text.begin(), file.text.begin() + nul, '\n'));
            std::printf("[shader] NUL byte in '%s' on line %zu\n", path.c_str(), line);
            return false;
        }
        // Editors on Windows save a byte-order mark; GL would take it for code.
        if (file.text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) file.next = kByteOrderMark.size();
        appendMarker(path, out);
        stack_.push_back(std::move(file));
        return true;
    }

    static void appendMarker(const std::string& path, std::string& out) {
        out.append(kFileMarkerPrefix.data(), kFileMarkerPrefix.size());
        out.append(path);
        out.push_back('\n');
    }

    // The same file, however its path is spelled, is already being assembled.
    bool isOpen(const OpenFile& file) const {
        for (const OpenFile& open : stack_) {
            if (open.path == file.path) return true;
            if (open.status.known && file.status.known && sameFile(open.status.info, file.status.info)) return true;
        }
        return false;
    }

    StageFileRecord record_;
    std::vector<OpenFile> stack_;
};

}  // namespace

int64_t fileModificationTime(const std::string& path) { return modificationTime(statFile(path), path); }

std::string assembleSourceFile(const std::string& path, StageFileRecord record) {
    std::string out;
    Assembler assembler(record);
    if (!assembler.assemble(path, out)) return std::string();
    return out;
}
