// The program's main form loaded by the Win32 runtime in the test process, with a program
// state of the test's own; gone again after each test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "capture/capture_mode.h"
#include "state/program_state.h"
#include "state/control_ids.h"
#include "forms/main_form.h"
#include "runtime/win32/win32_form_runtime.h"
#include "tests/win/pump_messages.h"

namespace moyuan::testing_support {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_ = std::make_unique<win32::Win32FormRuntime>();
        runtime_->startRuntime(mainForm(state_));
        runtime_->loadStartWindow(kMainWindowId);
        pumpMessages();
        window_ = control(kWindow);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        runtime_.reset();
        pumpMessages();
    }

    HWND control(ControlId id) const { return reinterpret_cast<HWND>(runtime_->windowHandle(id)); }
    // The window's bounds as its properties give them.
    WindowBounds windowBounds() const {
        return {runtime_->property(kWindow, Property::Left), runtime_->property(kWindow, Property::Top),
                runtime_->property(kWindow, Property::Width), runtime_->property(kWindow, Property::Height)};
    }
    // A control's place and size as its properties give them.
    Bounds boundsOf(ControlId id) const {
        return {runtime_->property(id, Property::Left), runtime_->property(id, Property::Top),
                runtime_->property(id, Property::Width), runtime_->property(id, Property::Height)};
    }
    // The height of the font a control draws its text in.
    int fontHeightOf(ControlId id) const {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfHeight;
    }

    ProgramState state_;
    std::unique_ptr<win32::Win32FormRuntime> runtime_;
    HWND window_ = nullptr;
};

// The same in capture mode, entered as after a click on "截图": the button had the focus, and
// the frozen screen takes it over. Capture mode is left again after each test.
class FrozenScreenTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        SetForegroundWindow(window_);
        SetFocus(control(按钮1));
        enterCaptureMode(*runtime_, state_);
        pumpMessages();
        ASSERT_EQ(GetFocus(), control(画板1)) << "the frozen screen has the keyboard";
    }
    void TearDown() override {
        if (inCaptureMode()) leaveCaptureMode(*runtime_, state_);
        MainFormTest::TearDown();
    }
    bool inCaptureMode() { return runtime_->property(kWindow, Property::Border) == kBorderNone; }
    // A key pressed and let go, as the keyboard delivers it to the window with the focus.
    void press(UINT key, bool shift = false) {
        BYTE keys[256]{};
        GetKeyboardState(keys);
        const BYTE shiftWas = keys[VK_SHIFT];
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
        SendMessageW(GetFocus(), WM_KEYDOWN, key, scan | 1);
        SendMessageW(GetFocus(), WM_KEYUP, key, scan | 0xC0000001);
        keys[VK_SHIFT] = shiftWas;
        SetKeyboardState(keys);
        pumpMessages();
    }
};

} // namespace moyuan::testing_support
