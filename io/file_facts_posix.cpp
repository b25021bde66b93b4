/*
 * Fills the facts from one stat call, which follows symbolic links, so a link and its target give
 * the same device and inode and count as one file.
 */
#include "io/file_facts.h"

#include <sys/stat.h>

FileFacts examineFile(const std::string& path) {
    FileFacts facts;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return facts;
    facts.known = true;
    facts.directory = S_ISDIR(status.st_mode);
    facts.volume = static_cast<uint64_t>(status.st_dev);
    facts.id = static_cast<uint64_t>(status.st_ino);
    facts.modifiedSeconds = static_cast<int64_t>(status.st_mtime);
    facts.size = static_cast<uint64_t>(status.st_size);
    return facts;
}
