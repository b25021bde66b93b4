#include "demo/sync_base_path.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool syncBasePath(const std::string& syncPath, std::string& out) {
    out.clear();
    std::error_code ec;
    const fs::path workingDir = fs::current_path(ec);
    if (ec) {
        std::fprintf(stderr, "Failed to determine the working directory: %s\n", ec.message().c_str());
        return false;
    }
    // Anchored at the working directory first: a relative path none of whose
    // elements exists would otherwise stay relative, and a relative path
    // against the absolute working directory gives no result at all.
    fs::path given = fs::u8path(syncPath);
    if (given.is_relative()) {
        given = workingDir / given;
    }
    const fs::path target = fs::weakly_canonical(given, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to resolve the sync path %s: %s\n", syncPath.c_str(), ec.message().c_str());
        return false;
    }
    const fs::path base = fs::weakly_canonical(workingDir, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to resolve the working directory %s: %s\n", workingDir.u8string().c_str(),
                     ec.message().c_str());
        return false;
    }
    // Differing roots give an empty path, which the device takes as "the
    // working directory"; lexically_relative never yields an absolute path.
    const fs::path relative = target.lexically_relative(base).lexically_normal();
    out = relative.generic_u8string();
    return true;
}
