#include "studio/shader_reloader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace {

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stamp no file has, so the next look sees a change.
constexpr int64_t kUnseen = -3;

double milliseconds(int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1.0e6; }

bool hasPath(const std::vector<FileStamp>& files, const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const FileStamp& f) { return f.path == path; });
}

}  // namespace

std::vector<FileStamp> ShaderReloader::filesOf(const ShaderProgram& program, const Entry& entry) {
    std::vector<FileStamp> files;
    for (size_t stage = 0; stage < program.stageFiles.size(); ++stage) {
        const std::vector<std::string>& paths = program.stageFiles[stage];
        const std::vector<int64_t>& times = program.stageFileTimes[stage];
        for (size_t i = 0; i < paths.size() && i < times.size(); ++i) {
            if (!hasPath(files, paths[i])) files.push_back(stampSince(paths[i], times[i]));
        }
    }
    // A stage that was never read (missing, or not reached after a failure)
    // is still watched by its main file, so that creating or fixing it counts.
    for (const std::string* path : {&entry.vertexPath, &entry.fragmentPath}) {
        if (!hasPath(files, *path)) files.push_back(stampFile(*path));
    }
    return files;
}

void ShaderReloader::watch(ShaderProgram& slot, const std::string& vertexPath, const std::string& fragmentPath) {
    Entry entry;
    entry.slot = &slot;
    entry.vertexPath = vertexPath;
    entry.fragmentPath = fragmentPath;
    entry.files = filesOf(slot, entry);
    entries_.push_back(std::move(entry));
    ++filesGeneration_;
    // The first build's warnings are said at once; the reference compiler
    // waits for a save, so that it takes nothing from the first picture.
    if (!slot.warningReport.empty()) say(driverCheck(sourcesOf(slot, fragmentPath)));
}

std::vector<std::string> ShaderReloader::watchedFiles() const {
    std::vector<std::string> paths;
    for (const Entry& entry : entries_) {
        for (const FileStamp& file : entry.files) {
            if (std::find(paths.begin(), paths.end(), file.path) == paths.end()) paths.push_back(file.path);
        }
    }
    return paths;
}

int ShaderReloader::look() {
    std::unordered_map<std::string, FileStamp> now;
    int marked = 0;
    for (Entry& entry : entries_) {
        for (const FileStamp& was : entry.files) {
            auto found = now.find(was.path);
            if (found == now.end()) found = now.emplace(was.path, stampFile(was.path)).first;
            if (sameStamp(was, found->second)) continue;
            if (!entry.changed) entry.noticedNs = wallClockNs();
            entry.changed = true;
            entry.savedNs = std::max(entry.savedNs, found->second.modifiedNs);
        }
        if (entry.changed) ++marked;
    }
    return marked;
}

void ShaderReloader::queueCheck(ProgramSources sources) {
    // A program saved again before its check began is checked once, as it is now.
    queued_.erase(std::remove_if(queued_.begin(), queued_.end(),
                                 [&](const ProgramSources& queued) { return queued.path == sources.path; }),
                  queued_.end());
    queued_.push_back(std::move(sources));
}

void ShaderReloader::say(const ProgramCheck& check) {
    std::set<std::string> said;
    const std::vector<std::string> lines = checkLines(check, "[studio] ", said);
    if (check.reference.ran) {
        std::printf("[studio] reference compiler: %s (%s) %s, %d errors, %d warnings\n", check.path.c_str(),
                    check.name.c_str(), check.reference.accepted ? "accepted" : "refused", check.reference.errors,
                    check.reference.warnings);
    }
    std::string notes;
    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
        notes += line + "\n";
    }
    if (!notes.empty()) {
        notes_ = std::move(notes);
        notesPath_ = check.path;
    } else if (notesPath_ == check.path) {
        notes_.clear();
        notesPath_.clear();
    }
}

void ShaderReloader::takeCheck() {
    if (running_.valid() && running_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        say(running_.get());
    if (running_.valid() || queued_.empty()) return;
    running_ = std::async(std::launch::async, checkProgram, std::move(queued_.front()));
    queued_.erase(queued_.begin());
}

void ShaderReloader::rebuild(const std::vector<const ShaderProgram*>& first, int others) {
    // Before this call's builds: a check queued by the last call starts once
    // that call's picture is up.
    takeCheck();
    for (Entry& entry : entries_) {
        if (entry.changed && std::find(first.begin(), first.end(), entry.slot) != first.end())
            rebuildEntry(entry, true);
    }
    for (Entry& entry : entries_) {
        if (others <= 0) break;
        if (!entry.changed) continue;
        rebuildEntry(entry, false);
        --others;
    }
}

void ShaderReloader::rebuildEntry(Entry& entry, bool onScreen) {
    entry.changed = false;
    ++filesGeneration_;
    ShaderProgram& old = *entry.slot;
    // The files as they are before the build reads them: one that changes
    // while it is read (an editor still writing) is read again next time.
    std::unordered_map<std::string, FileStamp> before;
    for (const FileStamp& file : entry.files) before.emplace(file.path, stampFile(file.path));
    const int64_t start = steadyNs();
    ShaderProgram fresh(old.name, old.syncDevice, entry.vertexPath, entry.fragmentPath, "", reportMode_);
    const int64_t built = steadyNs();
    std::vector<FileStamp> files = filesOf(fresh, entry);
    for (FileStamp& file : files) {
        const auto found = before.find(file.path);
        if (found != before.end() && !sameStamp(found->second, file)) file.modifiedNs = kUnseen;
    }

    // The sources a check reads are kept by builds that trace every form.
    if (reportMode_ == CompileReportMode::EveryForm) queueCheck(sourcesOf(fresh, entry.fragmentPath));
    if (fresh.programId == 0) {
        // Keep watching what the old build read as well: the fix may be in
        // a file that this attempt never reached.
        for (const FileStamp& file : entry.files) {
            if (!hasPath(files, file.path)) files.push_back(file);
        }
        entry.files = std::move(files);
        lastError_ = old.name + " (" + entry.fragmentPath + ") did not build:\n" + fresh.failureReport;
        lastErrorSlot_ = entry.slot;
        std::printf("[studio] %s did not build; the last good program keeps drawing\n", entry.fragmentPath.c_str());
        entry.savedNs = 0;
        return;
    }

    entry.files = std::move(files);
    old = std::move(fresh);
    if (lastErrorSlot_ == entry.slot) {
        lastError_.clear();
        lastErrorSlot_ = nullptr;
    }
    const double waitMs = entry.savedNs > 0 ? milliseconds(entry.noticedNs - entry.savedNs) : -1.0;
    unpresented_.push_back({entry.fragmentPath, old.name, waitMs, milliseconds(built - start), built, onScreen});
    entry.savedNs = 0;
}

void ShaderReloader::framePresented() {
    const int64_t now = steadyNs();
    for (const Rebuilt& r : unpresented_) {
        const double frameMs = milliseconds(now - r.installedNs);
        if (!r.onScreen) {
            std::printf("[studio] reloaded %s (%s): rebuilt %.1f ms, not on screen\n", r.fragmentPath.c_str(),
                        r.name.c_str(), r.rebuildMs);
        } else if (r.waitMs >= 0.0) {
            std::printf(
                "[studio] reloaded %s (%s): save to picture %.1f ms = noticed %.1f + rebuilt %.1f + first frame %.1f\n",
                r.fragmentPath.c_str(), r.name.c_str(), r.waitMs + r.rebuildMs + frameMs, r.waitMs, r.rebuildMs,
                frameMs);
        } else {
            std::printf("[studio] reloaded %s (%s): rebuilt %.1f ms + first frame %.1f ms\n", r.fragmentPath.c_str(),
                        r.name.c_str(), r.rebuildMs, frameMs);
        }
    }
    unpresented_.clear();
}
