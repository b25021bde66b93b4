// The command-line habits every program shares: the --size reader, and what
// a reading makes of the words.
#include "cli/parser.h"
#include "cli/values.h"
#include "cli/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The reader takes the whole text or nothing: signs, spaces, fractions, a capital X or a third
// side refuse it, as does a number too long for an int.
TEST(CliSize, ReadsWxHWithEachSideFromOneTo16384) {
    const struct {
        const char* text;
        bool read;
        int width;
        int height;
    } cases[] = {
        {"1280x720", true, 1280, 720},
        {"16x8", true, 16, 8},
        {"1x1", true, 1, 1},
        {"16384x16384", true, 16384, 16384},
        // zero, or past a GL target's common limit
        {"0x720", false, 0, 0},
        {"1280x0", false, 0, 0},
        {"16385x720", false, 0, 0},
        {"1280x99999999999999999999", false, 0, 0},
        // junk
        {"", false, 0, 0},
        {"x", false, 0, 0},
        {"12ax720", false, 0, 0},
        {"1280x720x2", false, 0, 0},
        {"1280x720 ", false, 0, 0},
        {"+1280x720", false, 0, 0},
        {"-16x16", false, 0, 0},
        {"1280.5x720", false, 0, 0},
        // the x missing
        {"1280", false, 0, 0},
        {"1280X720", false, 0, 0},
        {"1280:720", false, 0, 0},
    };
    for (const auto& c : cases) {
        // No accepted size can be -1, so a refusal that writes to either output, even a zero, is
        // caught. The zeros in the refused rows are never compared.
        int width = -1, height = -1;
        EXPECT_EQ(cli::readSize(c.text, width, height), c.read) << c.text;
        EXPECT_EQ(width, c.read ? c.width : -1) << c.text;  // untouched when refused
        EXPECT_EQ(height, c.read ? c.height : -1) << c.text;
    }
    // The same words appear in the refusal of "0x1" in the reading test below, so the two must
    // change together.
    EXPECT_EQ(cli::sizeWants(), "WxH, each from 1 to 16384");
}

// Holds the option targets next to the outcome of the reading. The zeros and false show which
// options were never written.
struct Words {
    int width = 0;
    int height = 0;
    bool fast = false;
    cli::Reading reading;
};

// Builds a small program with one size and one flag and reads the words with it. The app is given
// w's own fields as targets, so w must exist before the options are added and stay in place until
// the read is done. The word list has no closing null; the count alone marks its end.
Words readWords(std::vector<const char*> words) {
    words.insert(words.begin(), "prog");
    Words w;
    CLI::App app("Does a thing.\n", "prog");
    cli::setUp(app);
    cli::addSize(app, "the size", w.width, w.height);
    app.add_flag("--fast", w.fast, "quickly");
    cli::read(app, static_cast<int>(words.size()), words.data(), w.reading);
    return w;
}

TEST(CliReading, HelpVersionAndRefusalsAreTheSameInEveryProgram) {
    const struct {
        std::vector<const char*> words;
        const char* error;  // nullptr: valid
        // The expected width also shows what a refusal leaves behind: it stays 0 when "0x1" is
        // refused. On a repeated option the later value replaces the earlier one, so "2x2" then
        // "3x4" gives 3.
        int width;
    } cases[] = {
        {{}, nullptr, 0},
        {{"--size", "2x2", "--fast", "--size", "3x4"}, nullptr, 3},  // the last wins
        {{"--size=5x6"}, nullptr, 5},
        {{"--bogus"}, "unknown option '--bogus'", 0},
        {{"-x"}, "unknown option '-x'", 0},
        {{"stray"}, "unexpected argument 'stray'", 0},
        {{"--size"}, "--size needs a value", 0},
        {{"--size", "0x1"}, "--size wants WxH, each from 1 to 16384, not '0x1'", 0},
        {{"--size", "0x1", "--bogus"}, "unknown option '--bogus'", 0},  // a word nothing took comes first
    };
    for (const auto& c : cases) {
        const Words w = readWords(c.words);
        const std::string label = c.words.empty() ? "(none)" : c.words[0];
        // A valid reading must have an empty error, and a refused one exactly the text in its row.
        // Neither may set the help or version flag.
        EXPECT_EQ(w.reading.valid, c.error == nullptr) << label;
        EXPECT_EQ(w.reading.error, c.error ? c.error : "") << label;
        EXPECT_FALSE(w.reading.help || w.reading.version) << label;
        EXPECT_EQ(w.width, c.width) << label;
    }
    for (const char* help : {"--help", "-h"}) {
        // Help is asked for after another option, and the reading still counts as valid.
        const Words w = readWords({"--fast", help});
        EXPECT_TRUE(w.reading.valid && w.reading.help) << help;
        // rfind from position 0 makes this a prefix check: the usage line comes first, then the
        // description given to the app.
        EXPECT_EQ(w.reading.usage.rfind("Usage: prog [options]\nDoes a thing.\n", 0), 0u) << w.reading.usage;
        EXPECT_NE(w.reading.usage.find("--size WxH"), std::string::npos) << w.reading.usage;
    }
    const Words version = readWords({"--version"});
    // Version and help are separate outcomes, so a caller can tell which text to print.
    EXPECT_TRUE(version.reading.valid && version.reading.version && !version.reading.help);

    EXPECT_EQ(cli::versionLine("prog"), std::string("prog ") + cli::kVersion);
    // The refusal line wraps the bare error: the program's name in front, a pointer to its --help
    // behind.
    EXPECT_EQ(cli::refusalLine("prog", "unknown option '--bogus'"),
              "prog: unknown option '--bogus' (try 'prog --help')");
}

}  // namespace
