// The runtimes' shared contract, against the Win32 runtime: clicks and presses go to the
// controls' windows as the system delivers them, the text box is answered through its own
// controls while its loop runs, and the clipboard and the notice are read as another program
// would read them.
#include "tests/contract/form_runtime_contract.h"

#include <windows.h>

#include <deque>
#include <memory>

#include "runtime/win32/base_window.h"
#include "runtime/win32/text_input_box.h"
#include "runtime/win32/wide_text.h"
#include "runtime/win32/win32_form_runtime.h"
#include "tests/win/pump_messages.h"
#include "tests/win/test_clipboard.h"
#include "tests/win/test_windows.h"

namespace moyuan::contract {
namespace {

// Answers the text box while its modal loop runs: a timer of a window of its own looks for the
// open box and does the next answer to it, one per tick; with every answer given and the box
// still open, it closes the box and the test fails.
class BoxAnswerer : public win32::BaseWindow<BoxAnswerer> {
public:
    BoxAnswerer() {
        registerClass(kClass, nullptr);
        create(kClass, L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
    }

    void answer(const std::vector<BoxAnswer>& answers) {
        answers_.assign(answers.begin(), answers.end());
        idleTicks_ = 0;
        SetTimer(hwnd(), 1, 30, nullptr);
    }

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
        if (msg != WM_TIMER) return defaultProc(msg, wp, lp);
        tick();
        return 0;
    }

private:
    static constexpr wchar_t kClass[] = L"MoyuanContractBoxAnswerer";
    static constexpr int kTicksBeforeGivingUp = 100;

    void tick() {
        const HWND box = FindWindowW(win32::kInputBoxClassName, nullptr);
        if (!box || !IsWindowVisible(box)) {
            if (answers_.empty()) KillTimer(hwnd(), 1);
            return;
        }
        if (answers_.empty()) {
            if (++idleTicks_ < kTicksBeforeGivingUp) return;
            ADD_FAILURE() << "the box stayed open after every answer";
            PostMessageW(box, WM_CLOSE, 0, 0);
            return;
        }
        const BoxAnswer next = answers_.front();
        answers_.pop_front();
        if (next.confirm) {
            SetWindowTextW(GetDlgItem(box, win32::kInputBoxEditId), win32::gbkToWide(next.text).c_str());
            PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        } else {
            PostMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        }
    }

    std::deque<BoxAnswer> answers_;
    int idleTicks_ = 0;
};

class Win32Harness {
public:
    ~Win32Harness() {
        runtime_.reset();
        testing_support::pumpMessages();
    }
    void load(const FormDefinition& form, ControlId window) {
        runtime_ = std::make_unique<win32::Win32FormRuntime>();
        runtime_->startRuntime(form);
        runtime_->loadStartWindow(window);
        testing_support::pumpMessages();
    }
    FormRuntime& runtime() { return *runtime_; }
    void click(ControlId button) {
        SendMessageW(hwnd(button), BM_CLICK, 0, 0);
        testing_support::pumpMessages();
    }
    void leftPress(ControlId panel, int x, int y) {
        SendMessageW(hwnd(panel), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hwnd(panel), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        testing_support::pumpMessages();
    }
    void answerBoxes(const std::vector<BoxAnswer>& answers) { answerer_.answer(answers); }
    std::optional<std::vector<std::uint8_t>> clipboardPicture() const {
        const auto clipboard = testing_support::openClipboardPatiently(nullptr);
        if (!clipboard) return std::nullopt;
        auto dib = testing_support::clipboardBytes(CF_DIB);
        if (!dib || dib->size() < kBmpInfoHeaderSize) return std::nullopt;
        // The system may round the block up: the DIB is its header and its rows.
        const std::int64_t height = readLeSigned32(dib->data() + 8);
        const std::uint64_t size = kBmpInfoHeaderSize + bmpStride(readLeSigned32(dib->data() + 4)) *
                                                            static_cast<std::uint64_t>(height < 0 ? -height : height);
        if (size < dib->size()) dib->resize(static_cast<std::size_t>(size));
        return dib;
    }
    bool putTextOnClipboard() { return testing_support::copyTextToClipboard(L"another program's copy"); }
    std::optional<Text> clipboardText() const {
        const auto clipboard = testing_support::openClipboardPatiently(nullptr);
        if (!clipboard) return std::nullopt;
        const auto text = testing_support::clipboardText();
        return text ? win32::wideToGbk(*text) : std::nullopt;
    }
    std::optional<Text> shownNotice() const {
        const HWND notice = FindWindowW(L"MoyuanBalloonNotice", nullptr);
        if (!notice || !IsWindowVisible(notice)) return std::nullopt;
        wchar_t text[256]{};
        const int n = GetWindowTextW(notice, text, 256);
        return win32::wideToGbk(std::wstring_view(text, static_cast<std::size_t>(n)));
    }

private:
    HWND hwnd(ControlId id) const { return reinterpret_cast<HWND>(runtime_->windowHandle(id)); }

    std::unique_ptr<win32::Win32FormRuntime> runtime_;
    BoxAnswerer answerer_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FormRuntimeContract, Win32Harness);

} // namespace
} // namespace moyuan::contract
