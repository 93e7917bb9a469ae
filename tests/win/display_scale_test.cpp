// The main window moved to a monitor of another scale: Windows sends WM_DPICHANGED to a
// window of a program aware of each monitor's scale (Wine never does: the test sends it).
#include <gtest/gtest.h>

#include <windows.h>

#include "state/control_ids.h"
#include "forms/main_form.h"
#include "runtime/portable/display_scale.h"
#include "runtime/win32/text_input_box.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;
using testing_support::windowRect;

// What the input box measured when the timer found it open; it closes the box.
SIZE seenInputBox;
void CALLBACK closeInputBox(HWND, UINT, UINT_PTR, DWORD) {
    const HWND box = FindWindowW(win32::kInputBoxClassName, nullptr);
    if (!box || !IsWindowVisible(box)) return;
    RECT r{};
    GetClientRect(box, &r);
    seenInputBox = {r.right, r.bottom};
    PostMessageW(box, WM_CLOSE, 0, 0);
}

class DisplayScaleChange : public testing_support::MainFormTest {
protected:
    void changeDpi(int dpi, const RECT& suggested) {
        SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        pumpMessages();
    }
    // The outer size of the notice "路径保存成功" shown now.
    SIZE noticeSize() {
        runtime_->balloonNotice(气球提示框1, 500, 400, "\xC2\xB7\xBE\xB6\xB1\xA3\xB4\xE6\xB3\xC9\xB9\xA6", IconIndex::None);
        pumpMessages();
        const HWND notice = FindWindowW(L"MoyuanBalloonNotice", nullptr);
        const RECT r = notice && IsWindowVisible(notice) ? windowRect(notice) : RECT{};
        if (notice) ShowWindow(notice, SW_HIDE);
        return {r.right - r.left, r.bottom - r.top};
    }
    // The size of the folder box's client area, opened now (it is cancelled at once); its frame
    // and caption are the system's.
    SIZE inputBoxSize() {
        seenInputBox = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, &closeInputBox);
        Text folder;
        runtime_->textInput("a", "b", "c", folder, InputType::PlainText, TextPurpose::Folder);
        KillTimer(nullptr, timer);
        return seenInputBox;
    }
};

TEST_F(DisplayScaleChange, TheWindowTakesTheSuggestedPlaceAndLaysItselfOutAgain) {
    const RECT start = windowRect(window_);
    const int font96 = fontHeightOf(按钮1);
    const SIZE notice96 = noticeSize(), box96 = inputBoxSize();
    ASSERT_GT(notice96.cx, 0);
    ASSERT_GT(box96.cx, 0);
    // A control the program has placed keeps its place in proportion.
    runtime_->setProperty(画板2, Property::Left, 101);
    runtime_->setProperty(画板2, Property::Width, 50);

    // To 150 %, a scale whose window fits the test's screen.
    const RECT at150{60, 40, 60 + 900, 40 + 450};
    changeDpi(144, at150);
    const RECT r = windowRect(window_);
    EXPECT_EQ((Bounds{r.left, r.top, r.right - r.left, r.bottom - r.top}), (Bounds{60, 40, 900, 450}));
    const FormDefinition form = mainForm(state_);
    for (const ControlSpec& c : form.windows[0].controls) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        if (c.id == 画板2) continue;
        EXPECT_EQ(boundsOf(c.id), scaleForDpi(c.place, 144));
    }
    EXPECT_EQ(boundsOf(画板2), (Bounds{152, 0, 75, 0}));
    EXPECT_EQ(fontHeightOf(按钮1), scaleForDpi(font96, 144));
    EXPECT_EQ(fontHeightOf(按钮3), scaleForDpi(font96, 144));

    // A notice and a box opened later follow the new scale.
    const SIZE notice150 = noticeSize(), box150 = inputBoxSize();
    EXPECT_NEAR(notice150.cx, notice96.cx * 3 / 2, notice96.cx / 10) << notice96.cx;
    EXPECT_NEAR(notice150.cy, notice96.cy * 3 / 2, notice96.cy / 10) << notice96.cy;
    EXPECT_NEAR(box150.cx, box96.cx * 3 / 2, box96.cx / 10) << box96.cx;
    EXPECT_NEAR(box150.cy, box96.cy * 3 / 2, box96.cy / 10) << box96.cy;

    // And back: every control of the form exactly where it was.
    changeDpi(96, start);
    const RECT back = windowRect(window_);
    EXPECT_TRUE(EqualRect(&start, &back));
    for (const ControlSpec& c : form.windows[0].controls) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        if (c.id != 画板2) {
            EXPECT_EQ(boundsOf(c.id), c.place);
        }
    }
    EXPECT_EQ(boundsOf(画板2), (Bounds{101, 0, 50, 0}));
    EXPECT_EQ(fontHeightOf(按钮1), font96);
    const SIZE noticeBack = noticeSize();
    EXPECT_EQ(noticeBack.cx, notice96.cx);
    EXPECT_EQ(noticeBack.cy, notice96.cy);
}

} // namespace
} // namespace moyuan
