// Which video driver a program that renders without a window asks SDL for.
#include "platform/offscreen_context.h"

#include <gtest/gtest.h>

namespace {

TEST(OffscreenContext, TheOffscreenDriverOnlyWhenThereIsNoDisplayAndNoChoice) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* driver;
        bool offscreen;
    };
    // An empty string counts as unset, just like null. One non-empty value is enough to rule the
    // offscreen driver out: in the last row only "dummy" does it.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true}, {"", "", "", true},
        {":99", nullptr, nullptr, false},  {nullptr, "wayland-0", nullptr, false},
        {nullptr, nullptr, "x11", false},  {"", nullptr, "dummy", false},
    };
    for (const Case& c : cases) {
        // Null is printed as a word so that a failing row can be told from one holding empty
        // strings.
        EXPECT_EQ(wantsOffscreenVideoDriver(c.display, c.wayland, c.driver), c.offscreen)
            << (c.display ? c.display : "null") << " " << (c.wayland ? c.wayland : "null") << " "
            << (c.driver ? c.driver : "null");
    }
}

}  // namespace
