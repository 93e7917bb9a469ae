// A Win32 call the program relies on that fails leaves one line in the debugger output, the
// call's name and its error code, as DebugView shows it.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "pictures/picture_decode.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/draw_panel.h"
#include "runtime/win32/failure_trace.h"
#include "state/control_ids.h"
#include "tests/win/debug_output_listener.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

LRESULT CALLBACK plainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window handle that names no window any more.
HWND goneWindow() {
    testing_support::registerTestClass(L"MoyuanTestPlainWindow", plainWindowProc);
    const HWND hwnd = CreateWindowExW(0, L"MoyuanTestPlainWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(hwnd);
    return hwnd;
}

TEST(FailureTrace, APlantedFailureWritesOneLineNamingTheCallAndItsError) {
    testing_support::DebugOutputListener listener;
    ASSERT_TRUE(listener.ready());
    struct Plant {
        const char* what;
        std::function<void()> fail;
        const char* line; // how the line begins
    };
    const Plant plants[] = {
        {"a control whose parent window is gone",
         [] {
             const ControlSpec spec = controlAt(画板2, ControlKind::DrawPanel, "panel", {0, 0, 10, 10});
             const win32::DrawPanel panel(spec, goneWindow());
             EXPECT_EQ(panel.window(), nullptr);
         },
         "moyuan: CreateWindowExW failed, error 1400"},
        {"a bitmap larger than any memory",
         [] {
             const Image huge{200'000, 200'000, {}};
             EXPECT_FALSE(win32::makeDib(huge));
         },
         "moyuan: CreateDIBSection failed, error "},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        p.fail();
        EXPECT_NE(listener.waitForLine(p.line), "") << "no line beginning " << p.line;
    }
}

TEST(FailureTrace, TheLineKeepsItsEndAndTheLastErrorWhateverTheName) {
    struct Case {
        std::wstring call;
        DWORD error;
        std::wstring line;
    };
    const Case cases[] = {
        {L"MoveFileExW", 5, L"moyuan: MoveFileExW failed, error 5\n"},
        {L"GetDIBits", 4294967295u, L"moyuan: GetDIBits failed, error 4294967295\n"},
        {L"", 0, L"moyuan:  failed, error 0\n"},
        // A name too long for the line is cut; the error and the line's end stay.
        {std::wstring(400, L'n'), 87, L"moyuan: " + std::wstring(133 - 8, L'n') + L" failed, error 87\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        wchar_t line[win32::kFailureTraceMaxChars];
        const int length = win32::formatFailureTrace(c.call.c_str(), c.error, line);
        EXPECT_EQ(std::wstring(line, length), c.line);
        EXPECT_LT(length, win32::kFailureTraceMaxChars);
    }
    SetLastError(1234);
    win32::traceFailure(L"TestCall", 5);
    EXPECT_EQ(GetLastError(), 1234u) << "the trace changed the thread's last error";
}

} // namespace
} // namespace moyuan
