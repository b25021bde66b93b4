/*
 * Looks for a folder that holds everything a new production needs. shippedProductionRoots() lists
 * the candidates in order of preference, and findShippedProduction() takes the first complete one.
 */
#include "studio/shipped_production.h"

#include "studio/new_production.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 strings; u8path and u8string keep them so on every system.
fs::path pathOf(const std::string& text) { return fs::u8path(text); }

}  // namespace

std::vector<std::string> shippedProductionRoots(const std::string& programFolder) {
    std::vector<std::string> roots = {"."};
    if (!programFolder.empty()) {
        fs::path folder = pathOf(programFolder);
        // "/opt/app/" has no filename part, and its parent_path() is "/opt/app"; without this step
        // the parent added below would be the same folder again.
        if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
        roots.push_back(folder.u8string());
        roots.push_back(folder.parent_path().u8string());
    }
    return roots;
}

std::string findShippedProduction(const std::vector<std::string>& roots) {
    for (const std::string& root : roots) {
        bool all = true;
        for (const std::string& file : shippedFilesForNew()) {
            std::error_code ec;
            // A trailing slash marks a folder; it is cut off before the lookup. Names must not be
            // empty, as back() needs a character.
            const bool folder = file.back() == '/';
            const fs::path path = pathOf(root) / pathOf(folder ? file.substr(0, file.size() - 1) : file);
            // With `ec` a failed lookup counts as absent instead of throwing.
            all = all && (folder ? fs::is_directory(path, ec) : fs::is_regular_file(path, ec));
        }
        if (all) return root;
    }
    return "";
}
