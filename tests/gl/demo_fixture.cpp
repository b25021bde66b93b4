/*
 * Writes the fixture tree once the base SetUp has succeeded, and builds a demo while collecting
 * what it prints.
 */
#include "demo_fixture.h"

#include "demo/demo.h"

void DemoFixtureTest::SetUp() {
    GlTempDirTest::SetUp();
    if (HasFatalFailure()) return;
    writeFixtureRes(directory(), musicSeconds());
}

bool DemoFixtureTest::buildDemo(Demo& demo, int width, int height, std::string& printed) {
    bool built = false;
    printed = printedBy([&] { built = demo.build(width, height); });
    return built;
}
