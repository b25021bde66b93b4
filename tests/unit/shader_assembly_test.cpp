/*
 * Writes small GLSL trees into a temporary directory, runs assembleSourceFile on them through the
 * fixture's assemble helper, and compares the whole resulting text. The helper also hands back
 * what was printed and leaves the read files and their times in two vectors of the fixture. An
 * assembled file stands between two marker lines with its path, and an include line becomes the
 * framed text of the file it names. When a file can't be read or an include cycle is found, the
 * text is empty and one line is printed. The last test checks the line helpers directly, with no
 * files.
 */
#include "shader/main_image_form.h"
#include "shader/source_assembly.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs each test inside a fresh temporary directory, so paths such as
// ./res/shader/main.glsl are the test's own files.
class SourceAssemblyTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes its files into the
    // directory the program was started from. The path below is relative and depends on the change
    // of directory having worked.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(cwd_.ok());
        std::filesystem::create_directories("res/shader/lib");
    }
    // Goes back while the fixture still exists, so a failure to return counts as a failure of this
    // test. It runs even when SetUp has failed.
    void TearDown() override { ASSERT_TRUE(cwd_.restore()); }

    // Assembles path; gives the text and what was printed.
    std::string assemble(const std::string& path, std::string* printed = nullptr) {
        // Capture replaces the descriptor behind stdout, and a second one can't begin until this
        // one has been read. Text still in the C buffer is therefore flushed before the read
        // below.
        testing::internal::CaptureStdout();
        // The record works on the fixture's own vectors, so a test can look at them after the
        // call. Nothing in this helper empties them between calls.
        std::string text = assembleSourceFile(path, StageFileRecord{files, times});
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        // A path and its time share an index, and this must hold after a failed assembly too. It
        // is an EXPECT because the ASSERT macros can't be used in a function that returns a value.
        EXPECT_EQ(files.size(), times.size());
        return text;
    }

    // Paths in the order they were read, spelt as they were reached: the including file's
    // directory followed by the name in the include line.
    std::vector<std::string> files;
    // Modification times in the unit of st_mtime, parallel to files.
    std::vector<int64_t> times;

private:
    // Must be declared before cwd_, whose initialiser uses its path. Members are destroyed in
    // reverse, so cwd_ also goes first.
    TempDir dir_;
    WorkingDirectory cwd_{dir_.path()};
};

TEST_F(SourceAssemblyTest, FramesIncludedFileAndKeepsLineNumbering) {
    writeFile("res/shader/main.glsl", "#version 410\n#include \"common.glsl\"\nvoid main() {}\n");
    writeFile("res/shader/common.glsl", "float k = 1.0;\n");
    std::string printed;
    EXPECT_EQ(assemble("./res/shader/main.glsl", &printed),
              "// File: ./res/shader/main.glsl\n"
              "#version 410\n"
              "// File: ./res/shader/common.glsl\n"
              "float k = 1.0;\n"
              "// File: ./res/shader/common.glsl\n"
              "\n"
              "void main() {}\n"
              "// File: ./res/shader/main.glsl\n");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(files, (std::vector<std::string>{"./res/shader/main.glsl", "./res/shader/common.glsl"}));
    // Stops the test here if an entry is missing, since both are indexed below.
    ASSERT_EQ(times.size(), 2u);
    struct stat status;
    ASSERT_EQ(stat("res/shader/main.glsl", &status), 0);
    EXPECT_EQ(times[0], static_cast<int64_t>(status.st_mtime));
    // A failed time lookup gives -1, so a positive value shows that the included file's time was
    // really read.
    EXPECT_GT(times[1], 0);
}

// The mark has to go before lines are examined. Left in front of main's first line, it would keep
// "#include " from standing at the very start, and the line would pass through unexpanded.
TEST_F(SourceAssemblyTest, AByteOrderMarkIsReadAsIfItWereNotThereInTheFileAndItsIncludes) {
    const std::string mark = "\xEF\xBB\xBF";
    writeFile("res/shader/main.glsl",
              mark + "#include \"lib/k.glsl\"\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(k); }\n");
    writeFile("res/shader/lib/k.glsl", mark + "const float k = 1.0;\n");
    const std::string text = assemble("./res/shader/main.glsl");
    EXPECT_EQ(text,
              "// File: ./res/shader/main.glsl\n"
              "// File: ./res/shader/lib/k.glsl\n"
              "const float k = 1.0;\n"
              "// File: ./res/shader/lib/k.glsl\n"
              "\n"
              "void mainImage(out vec4 c, in vec2 p) { c = vec4(k); }\n"
              "// File: ./res/shader/main.glsl\n");
    // So the form is recognised as it is without the mark.
    EXPECT_TRUE(isMainImageForm(text));
    // A mark only at the start: one inside a line is the author's.
    writeFile("res/shader/inner.glsl", "float a;" + mark + "\n");
    EXPECT_NE(assemble("./res/shader/inner.glsl").find(mark), std::string::npos);
}

// The last line gets a newline whether or not the file ends with one, and CR LF becomes LF, which
// is why the first four inputs give the same text. An empty file has no lines, so its markers
// touch, while a lone "\n" is one empty line between them.
TEST_F(SourceAssemblyTest, LineEndings) {
    const std::string framed = "// File: f.glsl\na\nb\n// File: f.glsl\n";
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"a\nb", framed},
        {"a\nb\n", framed},
        {"a\r\nb\r\n", framed},
        {"a\r\nb", framed},
        {"", "// File: f.glsl\n// File: f.glsl\n"},
        {"\n", "// File: f.glsl\n\n// File: f.glsl\n"},
        {"a\n\nb", "// File: f.glsl\na\n\nb\n// File: f.glsl\n"},
        // Only a CR right before an LF ends with the line.
        {"a\rb\n", "// File: f.glsl\na\rb\n// File: f.glsl\n"},
    };
    for (const Case& c : cases) {
        writeFile("f.glsl", c.text);
        EXPECT_EQ(assemble("f.glsl"), c.expected) << "input: " << c.text;
    }
}

// The name is what follows the nine characters of "#include ", less one character at each end,
// whatever those two are. With two spaces the rest is a space and then the quoted name: the space
// and the last quote go, and the first quote stays in the name. With " // x" at the end it is the
// x that goes.
TEST_F(SourceAssemblyTest, IncludeLineRules) {
    // Has no newline at its end, so the expansion also shows that one is added before the closing
    // marker.
    writeFile("res/shader/common.glsl", "X");
    struct Case {
        const char* line;
        bool fails;           // the stage fails
        const char* message;  // printed on failure
    } cases[] = {
        {"#include \"common.glsl\"", false, ""},
        {"#include <common.glsl>", false, ""},
        {"#include |common.glsl|", false, ""},
        // Not at the very start: passes through to the compiler.
        {" #include \"common.glsl\"", false, ""},
        {"\t#include \"common.glsl\"", false, ""},
        {"#include\t\"common.glsl\"", false, ""},
        // The second space is taken as the opening delimiter.
        {"#include  \"common.glsl\"", true, "[shader] Unable to open file './res/shader/\"common.glsl'\n"},
        // Trailing junk stays in the name.
        {"#include \"common.glsl\" ", true, "[shader] Unable to open file './res/shader/common.glsl\"'\n"},
        {"#include \"common.glsl\" // x", true, "[shader] Unable to open file './res/shader/common.glsl\" // '\n"},
        // Too short to hold a name: fails like a file that isn't there.
        {"#include ", true, "[shader] Unable to open file './res/shader/'\n"},
        {"#include x", true, "[shader] Unable to open file './res/shader/'\n"},
        {"#include \"\"", true, "[shader] Unable to open file './res/shader/'\n"},
        {"#include \"missing.glsl\"", true, "[shader] Unable to open file './res/shader/missing.glsl'\n"},
    };
    for (const Case& c : cases) {
        // Line "a" comes before the include, so an empty result shows that text already gathered
        // is dropped on failure.
        writeFile("res/shader/main.glsl", std::string("a\n") + c.line + "\nb\n");
        // All cases share the fixture's vectors, and the check on files below expects this case's
        // entries alone.
        files.clear();
        times.clear();
        std::string printed;
        std::string text = assemble("./res/shader/main.glsl", &printed);
        if (c.fails) {
            EXPECT_EQ(text, "") << c.line;
            EXPECT_EQ(printed, c.message) << c.line;
            // The main file was read and stays in the record; the include that couldn't be opened
            // is not added.
            EXPECT_EQ(files, std::vector<std::string>{"./res/shader/main.glsl"}) << c.line;
        } else {
            EXPECT_EQ(printed, "") << c.line;
            // Separates the two kinds of line that don't fail: the first three cases are expanded,
            // and the three with misplaced white space come out as written.
            bool included = isIncludeLine(c.line);
            // Neither form carries the line's own newline, which is added below. After an
            // expansion that newline makes the blank line before "b".
            std::string middle = included ? "// File: ./res/shader/common.glsl\nX\n// File: ./res/shader/common.glsl\n"
                                          : std::string(c.line);
            EXPECT_EQ(text, "// File: ./res/shader/main.glsl\na\n" + middle + "\nb\n// File: ./res/shader/main.glsl\n")
                << c.line;
        }
    }
}

// The name hash.glsl is looked up in lib, where noise.glsl lies, and not beside the scene that
// started the chain. Each of the two include lines leaves its blank line after the inner closing
// marker.
TEST_F(SourceAssemblyTest, IncludesAreRelativeToTheIncludingFile) {
    writeFile("res/shader/scene.glsl", "#include \"lib/noise.glsl\"\n");
    writeFile("res/shader/lib/noise.glsl", "#include \"hash.glsl\"\nnoise\n");
    writeFile("res/shader/lib/hash.glsl", "hash\n");
    EXPECT_EQ(assemble("./res/shader/scene.glsl"),
              "// File: ./res/shader/scene.glsl\n"
              "// File: ./res/shader/lib/noise.glsl\n"
              "// File: ./res/shader/lib/hash.glsl\n"
              "hash\n"
              "// File: ./res/shader/lib/hash.glsl\n"
              "\n"
              "noise\n"
              "// File: ./res/shader/lib/noise.glsl\n"
              "\n"
              "// File: ./res/shader/scene.glsl\n");
    // A file is recorded before the files it includes, so the order is outermost first.
    EXPECT_EQ(files, (std::vector<std::string>{"./res/shader/scene.glsl", "./res/shader/lib/noise.glsl",
                                               "./res/shader/lib/hash.glsl"}));
}

TEST_F(SourceAssemblyTest, PathWithoutDirectoryIncludesByBareName) {
    writeFile("top.glsl", "#include \"res/shader/common.glsl\"\n");
    writeFile("res/shader/common.glsl", "c");
    EXPECT_EQ(assemble("top.glsl"),
              "// File: top.glsl\n// File: res/shader/common.glsl\nc\n// File: res/shader/common.glsl\n\n"
              "// File: top.glsl\n");
    // The directory keeps its final slash and is empty when there is none, so a name can be
    // appended to it without a separator.
    EXPECT_EQ(directoryOf("top.glsl"), "");
    EXPECT_EQ(directoryOf("a\\b/c.glsl"), "a\\b/");
    EXPECT_EQ(directoryOf("/c.glsl"), "/");
}

// There is no include-once rule. A second include after the first has ended is no cycle, so the
// text appears twice, and whoever reads files must expect the same path more than once.
TEST_F(SourceAssemblyTest, FileIncludedTwiceIsExpandedAndRecordedTwice) {
    writeFile("res/shader/main.glsl", "#include \"c.glsl\"\n#include \"c.glsl\"\n");
    writeFile("res/shader/c.glsl", "c\n");
    const std::string framedC = "// File: ./res/shader/c.glsl\nc\n// File: ./res/shader/c.glsl\n\n";
    EXPECT_EQ(assemble("./res/shader/main.glsl"),
              "// File: ./res/shader/main.glsl\n" + framedC + framedC + "// File: ./res/shader/main.glsl\n");
    EXPECT_EQ(files,
              (std::vector<std::string>{"./res/shader/main.glsl", "./res/shader/c.glsl", "./res/shader/c.glsl"}));
}

// A file is compared with those still open around it by identity and not by spelling, while the
// message gives the path as it was reached. In the last case "./self.glsl" is already caught on
// the first include, so the message holds a single extra "./".
TEST_F(SourceAssemblyTest, IncludeCycleFailsTheStage) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> sources;
        std::string message;
    } cases[] = {
        {{{"res/shader/self.glsl", "a\n#include \"self.glsl\"\n"}},
         "[shader] Include cycle at './res/shader/self.glsl'\n"},
        {{{"res/shader/self.glsl", "#include \"a.glsl\"\n"},
          {"res/shader/a.glsl", "#include \"lib/b.glsl\"\n"},
          {"res/shader/lib/b.glsl", "#include \"../self.glsl\"\n"}},
         "[shader] Include cycle at './res/shader/lib/../self.glsl'\n"},
        // Spelt differently each time round: still the same file.
        {{{"res/shader/self.glsl", "#include \"./self.glsl\"\n#include \"./self.glsl\"\n"}},
         "[shader] Include cycle at './res/shader/./self.glsl'\n"},
    };
    for (const Case& c : cases) {
        // The same self.glsl is overwritten for each case. Files left over from an earlier case do
        // no harm, because later sources don't name them.
        for (const auto& source : c.sources) writeFile(source.first, source.second);
        std::string printed;
        EXPECT_EQ(assemble("./res/shader/self.glsl", &printed), "");
        // One message per failure: the second include line of the last case is not tried.
        EXPECT_EQ(printed, c.message);
    }
}

TEST_F(SourceAssemblyTest, MissingMainFileRecordsNothing) {
    std::string printed;
    EXPECT_EQ(assemble("./res/shader/none.glsl", &printed), "");
    EXPECT_EQ(printed, "[shader] Unable to open file './res/shader/none.glsl'\n");
    EXPECT_TRUE(files.empty());
    // A directory opens but can't be read: no source either.
    EXPECT_EQ(assemble("./res/shader", &printed), "");
    EXPECT_EQ(printed, "[shader] Unable to open file './res/shader'\n");
}

// Assembly stops at the first include that fails, so b.glsl is neither read nor recorded although
// it exists.
TEST_F(SourceAssemblyTest, FilesReadBeforeAFailedIncludeStayRecorded) {
    writeFile("res/shader/main.glsl", "#include \"a.glsl\"\n#include \"gone.glsl\"\n#include \"b.glsl\"\n");
    writeFile("res/shader/a.glsl", "a\n");
    writeFile("res/shader/b.glsl", "b\n");
    EXPECT_EQ(assemble("./res/shader/main.glsl"), "");
    EXPECT_EQ(files, (std::vector<std::string>{"./res/shader/main.glsl", "./res/shader/a.glsl"}));
}

// Such a line is not escaped or refused. Code that traces lines by the markers will take it for a
// real one.
TEST_F(SourceAssemblyTest, UserMarkerLinePassesThrough) {
    writeFile("m.glsl", "// File: other\n");
    EXPECT_EQ(assemble("m.glsl"), "// File: m.glsl\n// File: other\n// File: m.glsl\n");
}

TEST_F(SourceAssemblyTest, ModificationTimeOfMissingFile) {
    writeFile("t.glsl", "");
    struct stat status;
    ASSERT_EQ(stat("t.glsl", &status), 0);
    EXPECT_EQ(fileModificationTime("t.glsl"), static_cast<int64_t>(status.st_mtime));
    // Capture begins after the successful lookup, so the text compared below comes from the
    // failing call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(fileModificationTime("nothing.glsl"), -1);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[shader] stat failed for 'nothing.glsl'\n");
}

// With "ab" after the prefix both characters are taken as delimiters and nothing is left; with
// "abc" the b remains. No closing character is compared with the opening one.
TEST(SourceLines, IncludedNameTakesDelimitersWhateverTheyAre) {
    EXPECT_EQ(includedName("#include \"a.glsl\""), "a.glsl");
    EXPECT_EQ(includedName("#include <a.glsl>"), "a.glsl");
    EXPECT_EQ(includedName("#include ab"), "");
    EXPECT_EQ(includedName("#include abc"), "b");
    EXPECT_EQ(includedName("#include "), "");
    // The space belongs to the prefix: with it the line is an include even without a name, without
    // it the line is ordinary text. Case matters as well.
    EXPECT_TRUE(isIncludeLine("#include "));
    EXPECT_FALSE(isIncludeLine("#include"));
    EXPECT_FALSE(isIncludeLine("#Include \"a\""));
}

}  // namespace
