// Behaviour tests drive real widgets: on Qt's offscreen platform unless the
// environment asks for a display (the integration runs under Xvfb).
#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

namespace {
tk::Application* theApp = nullptr;
}

tk::Application& zelko::testing::testApp()
{
    return *theApp;
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests of every program before it runs any: a list needs
    // no toolkit, whose plugins (some unloaded before the leak check, so no
    // suppression can name them) would otherwise start under the sanitizer.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    tk::Application app(argc, argv);
    theApp = &app;
    tk::setSoundsEnabled(false);
    // Tests count the rounds of pending events a loop hands out: every call counts.
    tk::setPendingEventsPeriod(0);
    return RUN_ALL_TESTS();
}
