/*
 * Checks that loading GL functions filled in the required pointers, and that a null one is counted
 * and named on stderr.
 */
#include "gl/gl_loader.h"
#include "gl_fixture.h"

#include <string>

namespace {

class GlLoader : public GlTest {};

TEST_F(GlLoader, ResolvesEveryRequiredEntryPointAndTheVersion) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(reportMissingGlEntryPoints(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Version 4.1 becomes 4 * 10 + 1 = 41.
    EXPECT_GE(glMajorVersion * 10 + glMinorVersion, 41);
}

TEST_F(GlLoader, ReportsARequiredEntryPointThatResolvedToNothing) {
    const PFNGLCLEARPROC saved = qm_glClear;
    const PFNGLBLITFRAMEBUFFERPROC savedOptional = qm_glBlitFramebuffer;
    qm_glClear = nullptr;
    qm_glBlitFramebuffer = nullptr;  // only tests and tools use it: not required
    testing::internal::CaptureStderr();
    const int missing = reportMissingGlEntryPoints();
    const std::string err = testing::internal::GetCapturedStderr();
    // Put back before the expectations, since these pointers are process-wide and later tests call
    // through them.
    qm_glClear = saved;
    qm_glBlitFramebuffer = savedOptional;
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(err, "GL entry point missing: glClear\n");
}

}  // namespace
