// The Win32 runtime's end of the program: once the main window is closed, in whatever mode,
// the message loop ends and the exit step runs each exit routine once, with exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include "state/program_state.h"
#include "capture/capture_mode.h"
#include "state/control_ids.h"
#include "forms/main_form.h"
#include "runtime/win32/win32_form_runtime.h"
#include "tests/win/pump_messages.h"

namespace moyuan {
namespace {

int cleanUps = 0;
void countCleanUp() { ++cleanUps; }

struct Ending {
    const char* name;
    bool inCaptureMode;
    UINT message;
    WPARAM wParam;
};

class LifeCycle : public testing::TestWithParam<Ending> {};

TEST_P(LifeCycle, ClosingTheWindowEndsTheLoopAndRunsTheCleanUpOnce) {
    ProgramState state;
    cleanUps = 0;
    int exitCode = -2;
    {
        win32::Win32FormRuntime runtime;
        runtime.startRuntime(mainForm(state));
        runtime.addExitRoutine(countCleanUp);
        runtime.addExitRoutine(countCleanUp); // listed once
        runtime.loadStartWindow(kMainWindowId);
        const HWND window = reinterpret_cast<HWND>(runtime.windowHandle(kWindow));
        ASSERT_NE(window, nullptr);
        testing_support::pumpMessages();
        if (GetParam().inCaptureMode) enterCaptureMode(runtime, state);
        PostMessageW(window, GetParam().message, GetParam().wParam, 0);
        runtime.runMessageLoop();
        EXPECT_FALSE(IsWindow(window)) << "the loop ended with the window still there";
        EXPECT_EQ(cleanUps, 0) << "the clean-up ran before the exit step";
        exitCode = runtime.exitStep();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(cleanUps, 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, LifeCycle,
                         testing::Values(Ending{"WmClose", false, WM_CLOSE, 0},
                                         Ending{"Esc", false, WM_KEYDOWN, VK_ESCAPE},
                                         Ending{"EscInCaptureMode", true, WM_KEYDOWN, VK_ESCAPE}),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

} // namespace
} // namespace moyuan
