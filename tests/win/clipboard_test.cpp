// The captured picture on the real clipboard: as a CF_DIB with not a byte changed, owned by
// the main window, never left open, given up on quickly while another thread holds it, and
// without a handle or a block of memory left behind after many captures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/debug_output_listener.h"
#include "tests/win/gdi_slots.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/test_clipboard.h"
#include "tests/win/process_memory.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;


// What the clipboard holds as a CF_DIB; empty if none.
std::vector<std::uint8_t> clipboardDib() {
    const auto clipboard = testing_support::openClipboardPatiently(nullptr);
    if (!clipboard) return {};
    return testing_support::clipboardBytes(CF_DIB).value_or(std::vector<std::uint8_t>{});
}

// Puts a text there, as another program's copy.
void copyText(const std::wstring& text) { ASSERT_TRUE(testing_support::copyTextToClipboard(text)); }

std::wstring clipboardText() {
    const auto clipboard = testing_support::openClipboardPatiently(nullptr);
    if (!clipboard) return L"(not opened)";
    return testing_support::clipboardText().value_or(L"(no text)");
}

class ClipboardTest : public testing_support::MainFormTest {
protected:
    // A real picture of the program's own kind: what the screen shows under "截图".
    PictureBytes buttonPicture() { return runtime_->snapshot(runtime_->windowHandle(按钮1)); }
};

TEST_F(ClipboardTest, ThePictureIsACfDibOfTheMainWindowWithoutTheFileHeader) {
    const PictureBytes picture = buttonPicture();
    ASSERT_EQ(picture.size(), 54u + (72 * 3) * 40);
    copyText(L"earlier");

    ASSERT_TRUE(runtime_->copyPictureToClipboard(picture));
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "left open";
    EXPECT_EQ(GetClipboardOwner(), window_);
    const std::vector<std::uint8_t> dib = clipboardDib();
    ASSERT_GE(dib.size(), picture.size() - 14);
    EXPECT_TRUE(std::equal(picture.begin() + 14, picture.end(), dib.begin())) << "the bytes differ";
    EXPECT_EQ(clipboardText(), L"(no text)") << "the earlier content is replaced";
}

TEST_F(ClipboardTest, BytesThatAreNotAWholePictureLeaveTheClipboardAlone) {
    const PictureBytes picture = buttonPicture();
    ASSERT_FALSE(picture.empty());
    struct Case {
        const char* what;
        PictureBytes bytes;
    };
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        PictureBytes bytes = picture;
        bytes[at] = value;
        return bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"headers only, cut short", PictureBytes(picture.begin(), picture.begin() + 53)},
        {"last row cut short", PictureBytes(picture.begin(), picture.end() - 1)},
        {"no BM signature", changed(0, 'X')},
        {"rows elsewhere", changed(10, 60)},
        {"32 bits a pixel", changed(28, 32)},
        {"compressed", changed(30, 1)},
        {"top-down rows", changed(25, 0xFF)}, // the height's high byte: negative
    };
    copyText(L"earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(runtime_->copyPictureToClipboard(c.bytes));
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "left open";
        EXPECT_EQ(clipboardText(), L"earlier");
    }
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereIsGivenUpOnWithinATenthOfASecond) {
    const PictureBytes picture = buttonPicture();
    copyText(L"earlier");

    // Another thread holds the clipboard until it is told to let go.
    const win32::UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const win32::UniqueHandle letGo(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread holder([&] {
        const auto clipboard = testing_support::openClipboardPatiently(nullptr);
        if (clipboard) SetEvent(held.get());
        WaitForSingleObject(letGo.get(), 10'000);
    });
    const bool holding = WaitForSingleObject(held.get(), 10'000) == WAIT_OBJECT_0;
    testing_support::DebugOutputListener debugOutput;
    const ULONGLONG start = GetTickCount64();
    const bool put = holding && runtime_->copyPictureToClipboard(picture);
    const ULONGLONG took = GetTickCount64() - start;
    SetEvent(letGo.get());
    holder.join();
    ASSERT_TRUE(holding) << "the other thread could not open the clipboard";

    EXPECT_FALSE(put);
    // Six tries with five pauses of 20 ms between them; Sleep and the tick count are coarse.
    EXPECT_GE(took, 80u);
    EXPECT_LE(took, 300u);
    RecordProperty("given_up_after_ms", std::to_string(took));
    EXPECT_EQ(clipboardText(), L"earlier");
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_NE(debugOutput.waitForLine("moyuan: OpenClipboard failed, error "), "")
        << "a maintainer cannot tell why nothing was copied";
    // Once free, it takes the picture.
    EXPECT_TRUE(runtime_->copyPictureToClipboard(picture));
    EXPECT_GE(clipboardDib().size(), picture.size() - 14);
}

// A whole capture as the user makes it: "截图", a drag from (100, 100) to (300, 200) on the
// frozen screen and the release, each a message to the control as the mouse would send it.
void captureThroughMessages(HWND captureButton, HWND surface) {
    SendMessageW(captureButton, BM_CLICK, 0, 0);
    pumpMessages();
    SendMessageW(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageW(surface, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 200));
    SendMessageW(surface, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    pumpMessages();
}

TEST_F(ClipboardTest, AThousandCapturesLeaveNoGdiObjectAndNoMemoryBehind) {
    const HWND captureButton = control(按钮1), surface = control(画板1);
    // The first captures make what later ones reuse (the heaps' free lists among them).
    for (int i = 0; i < 5; ++i) captureThroughMessages(captureButton, surface);
    ASSERT_EQ(state_.capturedPicture.size(), 58'462u);
    ASSERT_GE(clipboardDib().size(), 58'462u - 14);

    const std::size_t slotsBefore = testing_support::freeGdiSlots();
    const std::uint64_t memoryBefore = testing_support::committedPrivateBytes();
    const DWORD sequenceBefore = GetClipboardSequenceNumber();
    for (int i = 0; i < 1000; ++i) captureThroughMessages(captureButton, surface);
    const std::uint64_t memoryAfter = testing_support::committedPrivateBytes();

    EXPECT_GE(GetClipboardSequenceNumber() - sequenceBefore, 1000u) << "not every capture reached the clipboard";
    EXPECT_EQ(testing_support::freeGdiSlots(), slotsBefore);
    // One picture left behind per capture would be 58 MB; the screen frozen by each, 3 GB.
    const std::int64_t grown = static_cast<std::int64_t>(memoryAfter) - static_cast<std::int64_t>(memoryBefore);
    RecordProperty("memory_before_bytes", std::to_string(memoryBefore));
    RecordProperty("memory_grown_bytes", std::to_string(grown));
    EXPECT_LT(grown, 4 << 20) << memoryBefore << " bytes before";
}

} // namespace
} // namespace moyuan
