// The demo's choreography as the player will read it: every track drives a
// uniform that exists, the scene tracks pick whole scenes on bar lines and
// change them out of sight, every scene gets shown, and the music ends on
// the thanks card in black.
#include "demo/demo.h"
#include "demo/scene_table.h"
#include "support/temp_dir.h"
#include "sync/sync_track.h"
#include "sync/track_text.h"
#include "synth/dsp_common.h"
#include "synth/song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

const char kTracksPath[] = QUILLMOTH_SOURCE_DIR "/res/rocket/demo.tracks";
const char kShaderDir[] = QUILLMOTH_SOURCE_DIR "/res/shader/";

// The index of the first scene of that name.
int sceneNamed(const std::string& name) {
    for (int i = 0; i < static_cast<int>(shippedScenes().size()); ++i) {
        if (name == shippedScenes()[i].name) return i;
    }
    return -1;
}

// Program name -> the track-driven uniforms (`uniform float rName;`) that
// its sources declare; programs sharing a name share the set.
std::map<std::string, std::set<std::string>> programUniforms() {
    std::vector<std::pair<std::string, std::string>> programs;
    for (const SceneEntry& scene : shippedScenes()) programs.emplace_back(scene.name, scene.fragmentFile);
    programs.emplace_back(kCompositeProgram.name, kCompositeProgram.fragmentFile);
    programs.emplace_back(kPresentProgram.name, kPresentProgram.fragmentFile);

    static const std::regex declaration(R"(uniform\s+float\s+(r[A-Z]\w*)\s*;)");
    std::map<std::string, std::set<std::string>> uniforms;
    for (const auto& [name, file] : programs) {
        std::string source;
        if (!readFile(kShaderDir + file, source)) {
            ADD_FAILURE() << "cannot read " << kShaderDir << file;
            continue;
        }
        std::set<std::string>& set = uniforms[name];
        for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
            set.insert((*it)[1].str());
    }
    return uniforms;
}

struct Choreography {
    std::map<std::string, SyncTrack> tracks;

    // A track that the text does not name has no keys, as a missing file.
    const SyncTrack& track(const std::string& name) const {
        static const SyncTrack kEmpty;
        const auto found = tracks.find(name);
        return found != tracks.end() ? found->second : kEmpty;
    }
};

::testing::AssertionResult loadChoreography(Choreography& out) {
    std::string text;
    if (!readFile(kTracksPath, text)) return ::testing::AssertionFailure() << "cannot read " << kTracksPath;
    std::vector<NamedTrack> named;
    std::string error;
    if (!parseTrackSet(text, kTracksPath, named, error)) return ::testing::AssertionFailure() << error;
    for (NamedTrack& track : named) out.tracks[track.name] = SyncTrack{track.name, std::move(track.keys)};
    return ::testing::AssertionSuccess();
}

// As the player chooses.
int sceneAt(const SyncTrack& track, double row) {
    return Demo::sceneIndex(track.valueAt(row), static_cast<int>(shippedScenes().size()));
}

class ChoreographyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadChoreography(choreo_)); }

    const SyncTrack& ping() const { return choreo_.track("pingScene"); }
    const SyncTrack& pong() const { return choreo_.track("pongScene"); }
    const SyncTrack& blend() const { return choreo_.track("Composite:rBlend"); }

    Choreography choreo_;
};

TEST_F(ChoreographyTest, EveryTrackDrivesAUniformThatExists) {
    const auto uniforms = programUniforms();
    for (const auto& [name, track] : choreo_.tracks) {
        EXPECT_FALSE(track.keys.empty()) << name << " has no keys";
        if (name == "pingScene" || name == "pongScene") continue;
        const size_t colon = name.find(':');
        ASSERT_NE(colon, std::string::npos) << name << " is neither a scene track nor <Program>:<uniform>";
        const auto program = uniforms.find(name.substr(0, colon));
        ASSERT_NE(program, uniforms.end()) << name << ": no program of that name";
        EXPECT_EQ(program->second.count(name.substr(colon + 1)), 1u)
            << name << ": the program declares no such track-driven uniform";
    }
}

TEST_F(ChoreographyTest, SceneKeysAreWholeScenesOnBarLines) {
    for (const SyncTrack* track : {&ping(), &pong()}) {
        ASSERT_FALSE(track->keys.empty()) << track->name;
        for (const SyncKey& key : track->keys) {
            SCOPED_TRACE(track->name + " row " + std::to_string(key.row));
            EXPECT_EQ(key.value, std::trunc(key.value));
            EXPECT_GE(key.value, 0.0f);
            EXPECT_LE(key.value, static_cast<float>(static_cast<int>(shippedScenes().size()) - 1));
            EXPECT_EQ(key.row % kShippedTempo.rowsPerBar(), 0);
            EXPECT_EQ(key.interpolation, static_cast<int32_t>(KeyInterpolation::Step));
        }
    }
}

// A side takes its next scene only while the blend hides it, so no scene
// pops in or out on screen. The first key is the side's starting scene.
TEST_F(ChoreographyTest, ScenesChangeOnlyOnTheHiddenSide) {
    for (size_t i = 1; i < ping().keys.size(); ++i) {
        const int32_t row = ping().keys[i].row;
        EXPECT_GE(blend().valueAt(row), 1.0) << "ping changes scene in sight at row " << row;
    }
    for (size_t i = 1; i < pong().keys.size(); ++i) {
        const int32_t row = pong().keys[i].row;
        EXPECT_LE(blend().valueAt(row), 0.0) << "pong changes scene in sight at row " << row;
    }
}

TEST_F(ChoreographyTest, EveryScenePlays) {
    const int rows = synth::songLengthRows();
    ASSERT_GT(rows, 0);
    std::set<int> shown;
    for (int row = 0; row < rows; ++row) {
        const double b = blend().valueAt(row);
        if (b < 1.0) shown.insert(sceneAt(ping(), row));
        if (b > 0.0) shown.insert(sceneAt(pong(), row));
    }
    for (int scene = 0; scene < static_cast<int>(shippedScenes().size()); ++scene)
        EXPECT_EQ(shown.count(scene), 1u)
            << "scene " << scene << " (" << shippedScenes()[scene].name << ") never shows";
}

TEST_F(ChoreographyTest, EndsOnTheThanksCardInBlack) {
    const int rows = synth::songLengthRows();
    const SyncTrack& fade = choreo_.track("Quad:rFade");
    EXPECT_GE(fade.valueAt(rows - 1), 1.0) << "the picture is not black when the music ends";

    // Visible in between: from the end of the intro to the end of the outro.
    const auto& sections = synth::songSections();
    ASSERT_GE(sections.size(), 2u);
    const int bodyStart = sections.front().endRow;
    const int bodyEnd = sections[sections.size() - 2].endRow;
    for (int row = bodyStart; row < bodyEnd; ++row) ASSERT_LE(fade.valueAt(row), 0.0) << "faded at row " << row;

    // The last row before the fade shows the Text scene's thanks line.
    const int row = bodyEnd - 1;
    const double b = blend().valueAt(row);
    ASSERT_TRUE(b <= 0.0 || b >= 1.0) << "still in a transition at row " << row;
    EXPECT_EQ(sceneAt(b <= 0.0 ? ping() : pong(), row), sceneNamed("Text"));
    EXPECT_EQ(std::lround(choreo_.track("Text:rLine").valueAt(row)), 3);
}

}  // namespace
