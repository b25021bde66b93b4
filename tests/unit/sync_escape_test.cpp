/*
 * Checks how SyncDevice turns track names and base paths into file paths. escapePath rewrites a
 * string byte by byte, trackFilePath joins a base path, an underscore, the escaped name and
 * ".track", and SyncDevice::create keeps an escaped base path or refuses it. One limit runs
 * through these tests: a path holds at most 259 characters. Escaping respects it by dropping a
 * whole escape, while joining cuts wherever the limit falls.
 */
#include "sync/sync_device.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    std::string input;
    std::string expected;
};

// Letters, digits, '.', '_' and '/' pass through; the other bytes here become '-' and two
// uppercase hex digits. '-' is itself escaped, so "a-20b" as input cannot collide with the output
// for "a b". Bytes from 0x80 up must be read as unsigned: \xE9 gives "-E9", not a sign-extended
// number.
TEST(SyncEscape, CharactersTable) {
    const EscapeCase cases[] = {
        {"", ""},
        {"pingScene", "pingScene"},
        {"res/rocket/sync", "res/rocket/sync"},
        {"a.b_c/D9", "a.b_c/D9"},
        {"a b", "a-20b"},
        {"cam:x", "cam-3Ax"},
        {"a-b", "a-2Db"},
        {"res\\rocket", "res-5Crocket"},
        {"caf\xE9", "caf-E9"},
        {"\x01\x7F\x80\xFF", "-01-7F-80-FF"},
        {"~+%", "-7E-2B-25"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(escapePath(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(SyncEscape, BoundOf259NeverCutsAnEscape) {
    const std::string a256(256, 'a');
    const std::string a257(257, 'a');
    const std::string a258(258, 'a');
    const std::string a259(259, 'a');
    const EscapeCase cases[] = {
        {a259, a259},
        {a259 + "b", a259},
        {a256 + ":", a256 + "-3A"},   // the escape ends exactly at 259
        {a256 + ":b", a256 + "-3A"},  // nothing after the bound
        {a257 + ":", a257},           // the escape would end at 260: dropped whole
        {a257 + ":b", a257},          // and escaping stops there, though 'b' would fit
        {a258 + " ", a258},
    };
    for (const EscapeCase& c : cases) {
        const std::string out = escapePath(c.input);
        EXPECT_EQ(out, c.expected) << "input length " << c.input.size();
        EXPECT_LE(out.size(), 259u);
    }
    // 100 escapes need 300 characters: 86 whole escapes (258) fit.
    std::string expected;
    // A further escape would end at 261, so the output stops at 258 although one more character
    // would fit.
    for (int i = 0; i < 86; ++i) {
        expected += "-3A";
    }
    EXPECT_EQ(escapePath(std::string(100, ':')), expected);
}

// The '/' in a name survives, so "a/b" puts the file in a folder named "sync_a". Empty parts still
// get the underscore and suffix, and upper and lower case stay distinct.
TEST(SyncTrackPath, Table) {
    struct PathCase {
        std::string base;
        std::string name;
        std::string expected;
    };
    const PathCase cases[] = {
        {"res/rocket/sync", "pingScene", "res/rocket/sync_pingScene.track"},
        {"res/rocket/sync", "cam:x", "res/rocket/sync_cam-3Ax.track"},
        {"res/rocket/sync", "a/b", "res/rocket/sync_a/b.track"},
        {"res/rocket/sync", "RayMarch:rGlow", "res/rocket/sync_RayMarch-3ArGlow.track"},
        {"", "pingScene", "_pingScene.track"},
        {"res/rocket/sync", "", "res/rocket/sync_.track"},
        {"res/rocket/sync", "Scene", "res/rocket/sync_Scene.track"},
        {"res/rocket/sync", "scene", "res/rocket/sync_scene.track"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(trackFilePath(c.base, c.name), c.expected) << c.base << " + " << c.name;
    }
}

TEST(SyncTrackPath, LongNamesAreCutAt259AndMayShareAFile) {
    const std::string base = "res/rocket/sync";  // 15 characters, then '_'
    // The two names differ from character 251 on, beyond the 243 that fit after the base and '_'
    // (15 + 1 + 243 = 259), so both lead to the same file.
    const std::string one = std::string(250, 'n') + "one";
    const std::string two = std::string(250, 'n') + "two";
    const std::string path = trackFilePath(base, one);
    EXPECT_EQ(path.size(), 259u);
    EXPECT_EQ(path, base + "_" + std::string(243, 'n'));  // ".track" adds nothing
    EXPECT_EQ(trackFilePath(base, two), path);

    // The name piece is cut at the bound like any other piece, even inside an escape.
    EXPECT_EQ(trackFilePath(base, std::string(242, 'n') + ":"), base + "_" + std::string(242, 'n') + "-");
    // The suffix is cut too.
    EXPECT_EQ(trackFilePath(base, std::string(240, 'n')), base + "_" + std::string(240, 'n') + ".tr");
    // A base path at the bound leaves no room for anything else.
    EXPECT_EQ(trackFilePath(std::string(300, 'b'), "x"), std::string(259, 'b'));
    // The underscore takes the last free place: 258 + 1 = 259.
    EXPECT_EQ(trackFilePath(std::string(258, 'b'), "x"), std::string(258, 'b') + "_");
}

// A refused path yields a null pointer, so callers have to test the result before using it.
TEST(SyncDeviceCreate, RefusesNullAndRootedBasePaths) {
    EXPECT_EQ(SyncDevice::create(nullptr), nullptr);
    EXPECT_EQ(SyncDevice::create("/res/rocket/sync"), nullptr);
    EXPECT_EQ(SyncDevice::create("/"), nullptr);
}

// A drive prefix loses its colon and becomes an ordinary relative folder, "C-3A/demo", whereas
// ".." segments consist of kept characters and stay as given.
TEST(SyncDeviceCreate, KeepsTheEscapedBasePath) {
    struct BaseCase {
        const char* given;
        const char* kept;
    };
    const BaseCase cases[] = {
        {"", ""},
        {"res/rocket/sync", "res/rocket/sync"},
        {"res\\rocket\\sync", "res-5Crocket-5Csync"},
        {"C:/demo", "C-3A/demo"},
        {"../elsewhere/sync", "../elsewhere/sync"},
    };
    for (const BaseCase& c : cases) {
        const std::unique_ptr<SyncDevice> device = SyncDevice::create(c.given);
        // A fatal check, because the next lines dereference the device.
        ASSERT_NE(device, nullptr) << c.given;
        EXPECT_EQ(device->basePath(), c.kept);
        EXPECT_EQ(device->trackCount(), 0u);
    }
}

}  // namespace
