// The player against special files a user or a broken checkout can put in
// place of its inputs: each is refused at once with a message naming it, and
// the run goes on to the end of the music.
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string writeEmpty(const std::string& path) {
    writeFile(path, "");
    return path;
}

TEST(Hardening, SpecialFilesHugeTracksAndNulBytesFailTheirStageOrTrackWithoutHangingTheRun) {
    using namespace std::string_literals;
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const std::string shaders = dir.path() + "/res/shader/";
    // Three scenes, each broken its own way (scenes 4 and 24 share a file:
    // neither is used); the tracks that pick the scenes a FIFO and a file far
    // larger than any track.
    const std::string pipeScene = sceneFragmentFile(0);
    const std::string zeroScene = sceneFragmentFile(1);
    const std::string nulScene = sceneFragmentFile(2);
    writeFile(dir.path() + "/" + pipeScene, "#version 410 core\n#include \"lib/pipe.glsl\"\n");
    writeFile(dir.path() + "/" + zeroScene, "#version 410 core\n#include \"lib/zero.glsl\"\n");
    writeFile(dir.path() + "/" + nulScene, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\0\n"s);
    ASSERT_EQ(mkdir((shaders + "lib").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((shaders + "lib/pipe.glsl").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (shaders + "lib/zero.glsl").c_str()), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/res/rocket/sync_pingScene.track").c_str(), 0644), 0);
    // A gigabyte of zeros without writing them.
    ASSERT_EQ(truncate(writeEmpty(dir.path() + "/res/rocket/sync_pongScene.track").c_str(), off_t(1) << 30), 0);

    RunOptions options;
    options.timeoutSeconds = 120.0;  // a hang is killed here and fails below
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;

    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/lib/pipe.glsl'\n"
                    "[shader] './res/shader/lib/pipe.glsl' is a FIFO, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/lib/zero.glsl'\n"
                    "[shader] './res/shader/lib/zero.glsl' is a character device, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(count(run.out, "[shader] NUL byte in './" + nulScene + "' on line 3\n"), 1u) << run.out;
    EXPECT_EQ(count(run.out, " loaded\n"), 29u) << run.out;
    EXPECT_EQ(run.err,
              "[sync] Track file 'res/rocket/sync_pingScene.track' is a FIFO, not a regular file; "
              "the track stays empty\n"
              "[sync] Track file 'res/rocket/sync_pongScene.track' is 1073741824 bytes, over the 16777216-byte "
              "limit for a track file (room for 1864134 keys, more than any track needs); the track stays empty\n");
}

TEST(Hardening, AShaderThatIsItselfAFifoFailsLikeAMissingOne) {
    TempDir dir;
    writeFixtureRes(dir.path(), 1.0);
    const std::string composite = dir.path() + "/res/shader/composite_frag.glsl";
    ASSERT_EQ(unlink(composite.c_str()), 0);
    ASSERT_EQ(mkfifo(composite.c_str(), 0644), 0);
    RunOptions options;
    options.timeoutSeconds = 120.0;
    const RunResult run = runQuillmoth(dir.path(), options);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out,
                    "[shader] Unable to open file './res/shader/composite_frag.glsl'\n"
                    "[shader] './res/shader/composite_frag.glsl' is a FIFO, not a regular file\n"),
              1u)
        << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
