// The one line that says why a scene can't have its memory, from how the
// making of its targets went.
#include "demo/scene_memory.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneMemoryMessage, SaysTheSceneAndWhatFailedOrNothing) {
    const struct {
        GLenum status;
        GLenum error;
        const char* line;
    } cases[] = {
        {GL_FRAMEBUFFER_COMPLETE, GL_NO_ERROR, ""},
        {GL_FRAMEBUFFER_UNSUPPORTED, GL_NO_ERROR,
         "Trails: this driver can't draw into 32-bit float targets (framebuffer incomplete: "
         "GL_FRAMEBUFFER_UNSUPPORTED); the scene's memory needs them"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, GL_NO_ERROR,
         "Trails: this driver can't draw into 32-bit float targets (framebuffer incomplete: "
         "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT); the scene's memory needs them"},
        {0x1234, GL_NO_ERROR,
         "Trails: this driver can't draw into 32-bit float targets (framebuffer incomplete: 0x1234); the "
         "scene's memory needs them"},
        // The error is the cause; the incomplete status only follows from it.
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, GL_OUT_OF_MEMORY,
         "Trails: the 32-bit float targets the scene's memory needs can't be made at 1920x1080 (GL_OUT_OF_MEMORY)"},
        {GL_FRAMEBUFFER_COMPLETE, GL_INVALID_VALUE,
         "Trails: the 32-bit float targets the scene's memory needs can't be made at 1920x1080 (GL_INVALID_VALUE)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memoryTargetFailure("Trails", {c.status, c.error}, 1920, 1080), c.line);
        EXPECT_EQ(TargetCheck({c.status, c.error}).ok(), c.line[0] == '\0');
    }
}

}  // namespace
