// Shader source assembly against files a user or a broken checkout can
// produce: special files in a source's place, include graphs that grow
// without end, and bytes GL can't take.
#include "shader/source_assembly.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class AssemblyHardening : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(cwd_.ok());
        mkdir("res", 0755);
        mkdir("res/shader", 0755);
    }
    void TearDown() override { ASSERT_TRUE(cwd_.restore()); }

    // Assembles path; gives the text and what was printed. A blocking open
    // or an endless read ends the test binary (SIGALRM) instead of hanging.
    std::string assemble(const std::string& path, std::string* printed) {
        files.clear();
        times.clear();
        testing::internal::CaptureStdout();
        alarm(60);
        std::string text = assembleSourceFile(path, StageFileRecord{files, times});
        alarm(0);
        std::fflush(stdout);
        *printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(files.size(), times.size());
        return text;
    }

    std::vector<std::string> files;
    std::vector<int64_t> times;
    TempDir dir_;

private:
    WorkingDirectory cwd_{dir_.path()};
};

std::string includeOf(const std::string& name) { return "#include \"" + name + "\"\n"; }

TEST_F(AssemblyHardening, SpecialFilesAreRefusedWithoutBlocking) {
    ASSERT_EQ(mkfifo("res/shader/pipe.glsl", 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", "res/shader/zero.glsl"), 0);
    ASSERT_EQ(mkdir("res/shader/folder.glsl", 0755), 0);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "res/shader/socket.glsl");
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* file;
        const char* reason;  // "" for the directory: its one line is unchanged
    } cases[] = {
        {"pipe.glsl", "is a FIFO, not a regular file"},
        {"zero.glsl", "is a character device, not a regular file"},
        {"socket.glsl", "is a socket, not a regular file"},
        {"folder.glsl", ""},
    };
    writeFile("res/shader/ok.glsl", "ok\n");
    for (const Case& c : cases) {
        const std::string path = std::string("./res/shader/") + c.file;
        std::string expected = "[shader] Unable to open file '" + path + "'\n";
        if (*c.reason) expected += "[shader] '" + path + "' " + c.reason + "\n";
        std::string printed;
        // As the stage's main file: nothing read, nothing recorded.
        EXPECT_EQ(assemble(path, &printed), "") << c.file;
        EXPECT_EQ(printed, expected) << c.file;
        EXPECT_TRUE(files.empty()) << c.file;
        // As an include after another one: the stage fails like a missing file.
        writeFile("res/shader/main.glsl", includeOf("ok.glsl") + includeOf(c.file));
        EXPECT_EQ(assemble("./res/shader/main.glsl", &printed), "") << c.file;
        EXPECT_EQ(printed, expected) << c.file;
        EXPECT_EQ(files, (std::vector<std::string>{"./res/shader/main.glsl", "./res/shader/ok.glsl"})) << c.file;
    }
    close(server);
}

// A chain main -> c1 -> c2 -> ... of `length` files after main.
void writeChain(size_t length) {
    for (size_t i = 0; i <= length; ++i) {
        const std::string name = i == 0 ? "res/shader/main.glsl" : "res/shader/c" + std::to_string(i) + ".glsl";
        writeFile(name, "line " + std::to_string(i) + "\n" +
                            (i < length ? includeOf("c" + std::to_string(i + 1) + ".glsl") : std::string()));
    }
}

TEST_F(AssemblyHardening, IncludeDepthIsBounded) {
    std::string printed;
    writeChain(kMaxIncludeDepth);
    const std::string deepest = assemble("./res/shader/main.glsl", &printed);
    EXPECT_EQ(printed, "");
    EXPECT_NE(deepest.find("line " + std::to_string(kMaxIncludeDepth) + "\n"), std::string::npos);
    EXPECT_EQ(files.size(), kMaxIncludeDepth + 1);

    writeChain(kMaxIncludeDepth + 1);
    const std::string tooDeep = "./res/shader/c" + std::to_string(kMaxIncludeDepth + 1) + ".glsl";
    EXPECT_EQ(assemble("./res/shader/main.glsl", &printed), "");
    EXPECT_EQ(printed, "[shader] Include depth over 64 at '" + tooDeep + "'\n");
    EXPECT_EQ(files.size(), kMaxIncludeDepth + 1);
}

TEST_F(AssemblyHardening, AChainOfThirtyThousandFilesStopsAtTheDepthLimit) {
    writeChain(30000);
    std::string printed;
    EXPECT_EQ(assemble("./res/shader/main.glsl", &printed), "");
    EXPECT_EQ(printed, "[shader] Include depth over 64 at './res/shader/c65.glsl'\n");
}

TEST_F(AssemblyHardening, ADoublingDiamondStopsAtTheSizeLimit) {
    // Each of 24 files includes the next one twice: 2^24 copies of the last.
    const int levels = 24;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "d" + std::to_string(i + 1) + ".glsl";
        writeFile("res/shader/d" + std::to_string(i) + ".glsl",
                  "// level " + std::to_string(i) + "\n" + includeOf(next) + includeOf(next));
    }
    writeFile("res/shader/d" + std::to_string(levels) + ".glsl", "float leaf;\n");
    std::string printed;
    EXPECT_EQ(assemble("./res/shader/d0.glsl", &printed), "");
    const std::string prefix = "[shader] Source over the 16 MiB limit at './res/shader/d";
    EXPECT_EQ(printed.compare(0, prefix.size(), prefix), 0) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    // Every file read stays recorded; far fewer than 2^24 were read.
    EXPECT_GT(files.size(), 1000u);
    EXPECT_LT(files.size(), kMaxAssembledSourceBytes / 32);
}

TEST_F(AssemblyHardening, SizeLimitIsExact) {
    // "// File: a.glsl\n" twice around the one line and its LF: 33 bytes.
    const size_t frame = 33;
    std::string printed;
    writeFile("a.glsl", std::string(kMaxAssembledSourceBytes - frame, 'x'));
    EXPECT_EQ(assemble("a.glsl", &printed).size(), kMaxAssembledSourceBytes);
    EXPECT_EQ(printed, "");

    writeFile("a.glsl", std::string(kMaxAssembledSourceBytes - frame + 1, 'x'));
    EXPECT_EQ(assemble("a.glsl", &printed), "");
    EXPECT_EQ(printed, "[shader] Source over the 16 MiB limit at 'a.glsl'\n");

    // A file over the limit by itself is not read whole, nor recorded.
    writeFile("big.glsl", "#include \"a.glsl\"\n");
    writeFile("a.glsl", std::string(kMaxAssembledSourceBytes + 1, 'x'));
    EXPECT_EQ(assemble("big.glsl", &printed), "");
    EXPECT_EQ(printed, "[shader] Source over the 16 MiB limit at 'a.glsl'\n");
    EXPECT_EQ(files, std::vector<std::string>{"big.glsl"});
}

TEST_F(AssemblyHardening, ANulByteFailsTheStageNamingFileAndLine) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"\0"s, "[shader] NUL byte in './res/shader/n.glsl' on line 1\n"},
        {"a\nb\0c\n"s, "[shader] NUL byte in './res/shader/n.glsl' on line 2\n"},
        {"a\r\nb\r\n\r\nvoid main() {}\0"s, "[shader] NUL byte in './res/shader/n.glsl' on line 4\n"},
    };
    writeFile("res/shader/main.glsl", "#version 410\n" + includeOf("n.glsl"));
    for (const Case& c : cases) {
        writeFile("res/shader/n.glsl", c.text);
        std::string printed;
        EXPECT_EQ(assemble("./res/shader/main.glsl", &printed), "");
        EXPECT_EQ(printed, c.message);
        // Read, so recorded: a fix to the file is noticed like any change.
        EXPECT_EQ(files, (std::vector<std::string>{"./res/shader/main.glsl", "./res/shader/n.glsl"}));
    }
}

}  // namespace
