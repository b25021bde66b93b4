// Hot reload of shader programs: each program's files, includes too, are the
// ones its last build read; a look a few times a second notices a save, and
// the program is built again. A good build replaces the old program from the
// next frame on; a failed one leaves the old program drawing and keeps the
// report for the overlay. Every rebuilt program is then checked away from
// the frames: the driver's warnings and the reference compiler's verdict.
#pragma once

#include "io/file_stamp.h"
#include "shader/shader_program.h"
#include "studio/program_check.h"

#include <cstdint>
#include <future>
#include <string>
#include <vector>

class ShaderReloader {
public:
    // Rebuilt programs read their compile logs by `reportMode`.
    explicit ShaderReloader(CompileReportMode reportMode) : reportMode_(reportMode) {}

    // Watches a built program, good or not, in its slot: a rebuilt program is
    // moved into that slot, so the slot must stay where it is. Its driver's
    // warnings, if any, are said at once.
    void watch(ShaderProgram& slot, const std::string& vertexPath, const std::string& fragmentPath);

    // Examines every watched file once (a file shared by programs once for
    // all) and marks the programs with a changed file. Gives how many are
    // marked now.
    int look();

    // Builds again the marked programs among `first` (those on screen now),
    // then at most `others` more marked ones: many programs share a library
    // file, and building them all at once would stall the picture. First,
    // prints a finished check and starts the next one (see lastNotes()).
    void rebuild(const std::vector<const ShaderProgram*>& first, int others);

    // Call after a frame is on screen: prints how long each program rebuilt
    // since the previous call took, for those on screen from the save to
    // that frame.
    void framePresented();
    bool hasUnpresented() const { return !unpresented_.empty(); }

    // The report of the last failed rebuild, until that program builds again.
    const std::string& lastError() const { return lastError_; }
    // What the last check of a rebuilt program found (the driver's warnings,
    // the reference compiler's messages, their disagreement), until that
    // program checks clean. A rebuild's check starts on a later rebuild()
    // call, on a thread of its own, so that neither the build nor its first
    // picture waits for it; one runs at a time.
    const std::string& lastNotes() const { return notes_; }
    // A check is waiting or running.
    bool checking() const { return !queued_.empty() || running_.valid(); }
    size_t watchedCount() const { return entries_.size(); }

    // Every file looked at, once each. A watch or a rebuild (which may read
    // new includes) changes filesGeneration(), so callers know to ask again.
    std::vector<std::string> watchedFiles() const;
    uint64_t filesGeneration() const { return filesGeneration_; }

private:
    struct Entry {
        ShaderProgram* slot = nullptr;
        std::string vertexPath;
        std::string fragmentPath;
        std::vector<FileStamp> files;
        bool changed = false;
        int64_t savedNs = 0;    // the newest modification time among the changed files
        int64_t noticedNs = 0;  // when a look saw it
    };
    struct Rebuilt {
        std::string fragmentPath;
        std::string name;
        double waitMs;     // save to notice; < 0 when the save time is unknown
        double rebuildMs;  // the build
        int64_t installedNs;
        bool onScreen;  // drawn by the next frame
    };

    void rebuildEntry(Entry& entry, bool onScreen);
    void queueCheck(ProgramSources sources);
    // Prints a check's lines and keeps them as the notes.
    void say(const ProgramCheck& check);
    void takeCheck();
    static std::vector<FileStamp> filesOf(const ShaderProgram& program, const Entry& entry);

    CompileReportMode reportMode_;
    std::vector<Entry> entries_;
    std::vector<Rebuilt> unpresented_;
    std::string lastError_;
    const ShaderProgram* lastErrorSlot_ = nullptr;
    uint64_t filesGeneration_ = 0;
    std::vector<ProgramSources> queued_;  // oldest first, one per program
    std::future<ProgramCheck> running_;
    std::string notes_;
    std::string notesPath_;  // the program they are about
};
