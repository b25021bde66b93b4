// A demo built from a fixture production: the fixture res/ tree written into
// the test's own temporary working directory, for the demo's GL tests.
#pragma once

#include "gl_fixture.h"
#include "support/fixture_res.h"

class Demo;

class DemoFixtureTest : public GlTempDirTest {
protected:
    // Enters the directory and writes the fixture res/ tree into it; a test's
    // own SetUp then adds or replaces files.
    void SetUp() override;
    // How long the fixture's music lasts, in seconds.
    virtual double musicSeconds() const { return 1.0; }

    // An absolute path to `relative` in the production.
    std::string productionPath(const std::string& relative) const { return directory() + "/" + relative; }
    // Builds `demo` from the production at that size; `printed` is what the
    // build printed.
    static bool buildDemo(Demo& demo, int width, int height, std::string& printed);
};
