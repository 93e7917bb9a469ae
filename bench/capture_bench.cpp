// Cost of one pointer move of a drag, against the cost of one whole-screen snapshot, on the
// real Win32 runtime with the real handlers: capture_bench [moves] prints both as medians and
// as ratios, for a 200 x 100 selection and for a nearly full-screen one, with the share of
// each step of a move and the cost of copying the selected pixels alone.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include "state/program_state.h"
#include "capture/capture_mode.h"
#include "capture/region_selection.h"
#include "state/control_ids.h"
#include "forms/main_form.h"
#include "pictures/picture_bytes.h"
#include "runtime/win32/gdi_snapshot.h"
#include "runtime/win32/win32_form_runtime.h"
#include "tests/win/pump_messages.h"

namespace {

using namespace moyuan;
using testing_support::pumpMessages;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianMs(int rounds, const std::function<void(int)>& work) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work(i);
        ms.push_back(msSince(start));
    }
    return median(std::move(ms));
}

// The steps of a move, as the handler calls them; then the messages handled after it
// (painting, and handing the drawn pixels to the display, until the display has them), and
// the rest (the handler's own work, releasing the previous picture).
enum Step { kClear, kRectangle, kMarker, kPicture, kPreview, kMessages, kRest, kSteps };
constexpr const char* kStepNames[kSteps] = {"clear", "rect", "marker", "picture", "preview", "msgs", "rest"};

// The real runtime with a stopwatch on each operation that a move calls.
class TimedRuntime final : public FormRuntime {
public:
    explicit TimedRuntime(FormRuntime& real) : real_(real) {}

    std::array<double, kSteps> ms{};

    void startRuntime(const FormDefinition& form) override { real_.startRuntime(form); }
    void addExitRoutine(ExitRoutine routine) override { real_.addExitRoutine(routine); }
    void loadStartWindow(ControlId id) override { real_.loadStartWindow(id); }
    void runMessageLoop() override { real_.runMessageLoop(); }

    void setProperty(ControlId c, Property p, std::int32_t v) override {
        timed(kMarker, [&] { real_.setProperty(c, p, v); });
    }
    std::int32_t property(ControlId c, Property p) override { return real_.property(c, p); }
    void setBytesProperty(ControlId c, Property p, std::span<const std::uint8_t> bytes) override {
        timed(kPreview, [&] { real_.setBytesProperty(c, p, bytes); });
    }
    void clearPanel(ControlId panel) override {
        timed(kClear, [&] { real_.clearPanel(panel); });
    }
    void drawRectangle(ControlId panel, int x1, int y1, int x2, int y2) override {
        timed(kRectangle, [&] { real_.drawRectangle(panel, x1, y1, x2, y2); });
    }
    WindowHandle windowHandle(ControlId c) override {
        WindowHandle h = 0;
        timed(kPicture, [&] { h = real_.windowHandle(c); });
        return h;
    }
    int screenWidth() override { return real_.screenWidth(); }
    int screenHeight() override { return real_.screenHeight(); }
    int formLength(int length) override { return real_.formLength(length); }
    PictureBytes snapshot(WindowHandle window) override {
        PictureBytes picture;
        timed(kPicture, [&] { picture = real_.snapshot(window); });
        return picture;
    }
    bool textInput(const Text& prompt, const Text& title, const Text& initial, Text& variable,
                   InputType type, TextPurpose purpose) override {
        return real_.textInput(prompt, title, initial, variable, type, purpose);
    }
    void balloonNotice(ControlId b, int x, int y, const Text& text, IconIndex icon) override {
        real_.balloonNotice(b, x, y, text, icon);
    }
    bool copyPictureToClipboard(std::span<const std::uint8_t> picture) override {
        return real_.copyPictureToClipboard(picture);
    }
    bool writeFile(const Text& name, std::span<const std::uint8_t> bytes) override {
        return real_.writeFile(name, bytes);
    }

private:
    template <typename Work> void timed(Step step, Work work) {
        const auto start = Clock::now();
        work();
        ms[step] += msSince(start);
    }
    FormRuntime& real_;
};

// Waits until the display has taken in everything drawn so far: one pixel read back from the
// screen, which the display serves only after the requests before it. Under Wine the drawn
// pixels go to the X server when the queue is found empty; on one CPU its work would
// otherwise be counted in whichever step of a later move it happened to run during.
void waitForDisplay() {
    if (HDC screen = GetDC(nullptr)) {
        GetPixel(screen, 0, 0);
        ReleaseDC(nullptr, screen);
    }
}

// The least a move must do: copy the selected pixels once out of a frozen screen of 32-bit
// pixels. Measured as a plain copy of each selected row into a picture that exists already,
// and with the picture allocated anew, as every move must.
struct CopyLimit {
    double copyMs;
    double withAllocationMs;
};

CopyLimit copyLimit(int rounds, int screenW, int screenH, const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(screenW) * screenH * 4, 0x5A);
    const std::size_t stride = bmpStride(w);
    const auto copyRows = [&](std::uint8_t* rows) {
        for (int row = 0; row < h; ++row)
            std::memcpy(rows + stride * row,
                        screen.data() + (static_cast<std::size_t>(area.top + row) * screenW + area.left) * 4,
                        static_cast<std::size_t>(w) * 3);
    };
    PictureBytes existing = makePictureBytes(w, h);
    copyRows(pictureRows(existing).data());
    CopyLimit limit{};
    limit.copyMs = medianMs(rounds, [&](int) { copyRows(pictureRows(existing).data()); });
    limit.withAllocationMs = medianMs(rounds, [&](int) {
        PictureBytes fresh = makePictureBytes(w, h);
        copyRows(pictureRows(fresh).data());
    });
    return limit;
}

} // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);

    ProgramState state;
    win32::Win32FormRuntime real;
    real.startRuntime(mainForm(state));
    real.loadStartWindow(kMainWindowId);
    pumpMessages();
    waitForDisplay();
    TimedRuntime runtime(real);

    gdi::snapshotScreen(); // warm-up
    const double snapshot = medianMs(moves, [](int) { gdi::snapshotScreen(); });

    enterCaptureMode(real, state);
    pumpMessages();
    waitForDisplay();

    struct Selection {
        const char* name;
        const char* key;
        int startX, startY, endX, endY;
    };
    const Selection selections[] = {
        {"200 x 100", "small", 100, 100, 300, 200},
        {"nearly full", "full", 1, 1, w - 2, h - 2},
    };
    struct Result {
        const char* key;
        double moveMs;
        CopyLimit limit;
        double asUserMs; // a move as the mouse makes it: the surface's own work, loupe included
    };
    const HWND surface = reinterpret_cast<HWND>(real.windowHandle(画板1));
    std::vector<Result> results;
    std::printf("screen %d x %d, whole-screen snapshot: median %.2f ms\n", w, h, snapshot);
    std::printf("%-12s %8s %6s %6s |", "selection", "move ms", "/snap", "MB");
    for (const char* name : kStepNames) std::printf(" %7s", name);
    std::printf(" | %7s %7s %6s %7s\n", "copy ms", "+alloc", "/copy", "/+alloc");
    for (const Selection& s : selections) {
        startDrag(state, {s.startX, s.startY, 0});
        previewSelection(runtime, state, {s.endX, s.endY, 0});
        pumpMessages();
        waitForDisplay();
        // The pointer wobbles by one pixel, as it does in a real drag.
        std::vector<double> totals;
        std::array<double, kSteps> stepSums{};
        for (int i = 0; i < moves; ++i) {
            runtime.ms = {};
            const auto start = Clock::now();
            previewSelection(runtime, state, {s.endX - (i % 2), s.endY - (i % 2), 0});
            const auto handled = Clock::now();
            pumpMessages();
            waitForDisplay();
            runtime.ms[kMessages] = msSince(handled);
            const double total = msSince(start);
            totals.push_back(total);
            runtime.ms[kRest] = total - std::accumulate(runtime.ms.begin(), runtime.ms.end() - 1, 0.0);
            for (int k = 0; k < kSteps; ++k) stepSums[k] += runtime.ms[k];
        }
        const double move = median(totals);
        const double sum = std::accumulate(totals.begin(), totals.end(), 0.0);
        // The marker's area of the last move (the one the limit copies).
        const Bounds m = markerBounds(s.startX, s.startY, s.endX - ((moves - 1) % 2), s.endY - ((moves - 1) % 2));
        const CopyLimit limit = copyLimit(moves, w, h, RECT{m.left, m.top, m.left + m.width, m.top + m.height});
        std::printf("%-12s %8.2f %6.3f %6.2f |", s.name, move, move / snapshot,
                    static_cast<double>(state.capturedPicture.size()) / 1e6);
        for (int k = 0; k < kSteps; ++k) std::printf(" %6.1f%%", 100.0 * stepSums[k] / sum);
        std::printf(" | %7.2f %7.2f %6.1f %7.1f\n", limit.copyMs, limit.withAllocationMs,
                    move / limit.copyMs, move / limit.withAllocationMs);

        // The same moves as the mouse makes them, to the surface's window, which also moves the
        // loupe beside the cross; the release ends capture mode, which the next selection
        // enters again.
        leaveCaptureMode(real, state);
        enterCaptureMode(real, state);
        pumpMessages();
        SendMessageW(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.startX, s.startY));
        SendMessageW(surface, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(s.endX, s.endY));
        pumpMessages();
        waitForDisplay();
        const double asUser = medianMs(moves, [&](int i) {
            SendMessageW(surface, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(s.endX - (i % 2), s.endY - (i % 2)));
            pumpMessages();
            waitForDisplay();
        });
        std::printf("%-12s %8.2f %6.3f    as the mouse moves it, the loupe beside the cross\n", "", asUser,
                    asUser / snapshot);
        SendMessageW(surface, WM_LBUTTONUP, 0, MAKELPARAM(s.endX, s.endY));
        pumpMessages();
        enterCaptureMode(real, state);
        pumpMessages();
        waitForDisplay();
        results.push_back({s.key, move, limit, asUser});
    }
    // One line a selection for tools/bench.sh, which takes the medians over sessions.
    for (const Result& r : results)
        std::printf("result %s move %.3f snapshot %.3f ratio %.4f copy %.3f alloc %.3f user %.3f\n", r.key, r.moveMs,
                    snapshot, r.moveMs / snapshot, r.limit.copyMs, r.limit.withAllocationMs, r.asUserMs);
    leaveCaptureMode(real, state);
    pumpMessages();
    return 0;
}
