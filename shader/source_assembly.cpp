#include "shader/source_assembly.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

std::vector<std::string_view> splitSourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
        lines.push_back(text.substr(start, lineEnd - start));
        start = end + 1;
    }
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
    text.clear();
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

namespace {

// What one stat of a path tells: the file's identity, for the include-cycle
// check, and its modification time, for the record.
struct FileStatus {
    bool known;  // stat succeeded
    dev_t device;
    ino_t inode;
    int64_t modified;
};

FileStatus statFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {false, 0, 0, 0};
    return {true, status.st_dev, status.st_ino, static_cast<int64_t>(status.st_mtime)};
}

int64_t modificationTime(const FileStatus& status, const std::string& path) {
    if (!status.known) {
        std::printf("[shader] stat failed for '%s'\n", path.c_str());
        return -1;
    }
    return status.modified;
}

// A file being assembled; its includes are expanded while it is on the stack.
struct OpenFile {
    std::string path;
    FileStatus status;
};

class Assembler {
public:
    explicit Assembler(StageFileRecord record) : record_(record) {}

    // Appends the framed text of the file at path to out; false on failure.
    bool assemble(const std::string& path, std::string& out) {
        // One stat gives both the identity and the recorded time, and a cycle
        // is caught before the file is read again.
        OpenFile self{path, statFile(path)};
        if (isOpen(self)) {
            std::printf("[shader] Include cycle at '%s'\n", path.c_str());
            return false;
        }
        std::string text;
        if (!readSourceFile(path, text)) {
            std::printf("[shader] Unable to open file '%s'\n", path.c_str());
            return false;
        }
        record_.files.push_back(path);
        record_.times.push_back(modificationTime(self.status, path));

        stack_.push_back(std::move(self));
        bool ok = expand(path, text, out);
        stack_.pop_back();
        return ok;
    }

private:
    bool expand(const std::string& path, std::string_view text, std::string& out) {
        std::string_view directory = directoryOf(path);
        appendMarker(path, out);
        for (std::string_view line : splitSourceLines(text)) {
            if (isIncludeLine(line)) {
                std::string includedPath(directory);
                std::string_view name = includedName(line);
                includedPath.append(name.data(), name.size());
                if (name.empty()) {
                    // Too short to hold a name between two delimiters: no file
                    // can be meant, so it fails like a file that isn't there.
                    std::printf("[shader] Unable to open file '%s'\n", includedPath.c_str());
                    return false;
                }
                if (!assemble(includedPath, out)) return false;
            } else {
                out.append(line.data(), line.size());
            }
            out.push_back('\n');
        }
        appendMarker(path, out);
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
            if (open.status.known && file.status.known && open.status.device == file.status.device &&
                open.status.inode == file.status.inode)
                return true;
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
