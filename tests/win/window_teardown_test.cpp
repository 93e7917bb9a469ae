// The main window's end when the message loop stops with the window still there (a quit
// posted from another thread): every window dies while the font and icons it shows are still
// alive, and nothing is left behind, however often it happens.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "forms/main_form.h"
#include "runtime/win32/win32_form_runtime.h"
#include "state/control_ids.h"
#include "state/program_state.h"
#include "tests/win/gdi_slots.h"
#include "tests/win/pump_messages.h"

namespace moyuan {
namespace {

// What each window of this thread still had when it was told it is being destroyed: a font
// or icon that is already gone is a handle used after its release.
struct DestroyedWindow {
    wchar_t className[64] = L"";
    bool fontAlive = true;
    bool iconsAlive = true;
};

std::vector<DestroyedWindow>* destroyedWindows = nullptr;

bool iconAlive(HWND hwnd, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
    ICONINFO info{};
    if (!icon) return true;
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return true;
}

LRESULT CALLBACK watchDestruction(int code, WPARAM wp, LPARAM lp) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && destroyedWindows && message->message == WM_DESTROY) {
        DestroyedWindow seen;
        GetClassNameW(message->hwnd, seen.className, 64);
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(message->hwnd, WM_GETFONT, 0, 0));
        seen.fontAlive = !font || GetObjectType(font) == OBJ_FONT;
        seen.iconsAlive = iconAlive(message->hwnd, ICON_BIG) && iconAlive(message->hwnd, ICON_SMALL);
        destroyedWindows->push_back(seen);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

struct WindowHook {
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchDestruction, nullptr, GetCurrentThreadId());
    ~WindowHook() {
        if (hook) UnhookWindowsHookEx(hook);
    }
};

// Builds and shows the main window, lets another thread post the quit, runs the loop and the
// exit step. The window and its controls are still there when the loop ends.
void runOnceUntilAQuitFromElsewhere() {
    ProgramState state;
    win32::Win32FormRuntime runtime;
    runtime.startRuntime(mainForm(state));
    runtime.loadStartWindow(kMainWindowId);
    const DWORD uiThread = GetCurrentThreadId();
    std::thread([uiThread] { PostThreadMessageW(uiThread, WM_QUIT, 0, 0); }).join();
    runtime.runMessageLoop();
    runtime.exitStep();
}

BOOL CALLBACK countWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int windowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(WindowTeardown, EveryWindowDiesWhileTheFontAndIconsItShowsAreAlive) {
    std::vector<DestroyedWindow> seen;
    destroyedWindows = &seen;
    {
        const WindowHook hook;
        ASSERT_NE(hook.hook, nullptr);
        runOnceUntilAQuitFromElsewhere();
    }
    destroyedWindows = nullptr;
    testing_support::pumpMessages();
    // The main window, its three buttons, two panels, the picture box, the balloon control.
    ASSERT_GE(seen.size(), 8u);
    for (const DestroyedWindow& w : seen) {
        // (Class names are plain ASCII.)
        SCOPED_TRACE(std::string("window of class ") + std::string(w.className, w.className + wcslen(w.className)));
        EXPECT_TRUE(w.fontAlive) << "its font was deleted before it";
        EXPECT_TRUE(w.iconsAlive) << "its icons were destroyed before it";
    }
}

TEST(WindowTeardown, AHundredWindowsBuiltAndEndedLeaveNoObjectBehind) {
    // Once first: whatever the system makes once per process (classes, caches) is made.
    runOnceUntilAQuitFromElsewhere();
    testing_support::pumpMessages();
    const int windowsBefore = windowsOfThisThread();
    const std::size_t gdiBefore = testing_support::freeGdiSlots();
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 100; ++i) runOnceUntilAQuitFromElsewhere();
    testing_support::pumpMessages();
    EXPECT_EQ(windowsOfThisThread(), windowsBefore);
    EXPECT_EQ(testing_support::freeGdiSlots(), gdiBefore);
    // (Wine counts no USER objects; Windows does, icons among them.)
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);
}

} // namespace
} // namespace moyuan
