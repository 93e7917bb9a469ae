// How far the picture box's preview of a picture larger than the box (an area average made
// from the picture bytes) lies from the way the box used to draw it (the whole picture as a
// bitmap, stretched with HALFTONE), on the banner and on captured screen areas. Prints the
// mean absolute difference per channel, the largest one, the share of pixels that differ by
// more than a few levels, and the time of either way; preview_difference [folder] also
// writes both renderings of each source there as BMP pictures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/program_state.h"
#include "runtime/win32/gdi_snapshot.h"
#include "pictures/picture_bytes.h"
#include "forms/banner_png.h"
#include "state/control_ids.h"
#include "forms/main_form.h"
#include "pictures/picture_decode.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/win32_form_runtime.h"
#include "tests/win/pump_messages.h"

namespace {

using namespace moyuan;
using testing_support::pumpMessages;
using Clock = std::chrono::steady_clock;

constexpr int kBoxWidth = 400, kBoxHeight = 272;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Top-down rows of red, green, blue.
struct Rendering {
    std::vector<std::uint8_t> rgb;
    double ms = 0;
};

// The way the box drew before: the whole picture blended over black into a bitmap of its
// own size, stretched into the box with HALFTONE.
Rendering stretchedWithHalftone(std::span<const std::uint8_t> bytes) {
    Rendering out;
    const auto start = Clock::now();
    std::optional<Image> image = decodePicture(bytes);
    if (!image) return out;
    blendOver(*image, 0, 0, 0);
    const win32::Dib picture = win32::makeDib(*image);

    BITMAPINFO info = win32::topDownInfo32(kBoxWidth, kBoxHeight);
    void* bits = nullptr;
    win32::UniqueBitmap box(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    win32::UniqueMemoryDc boxDc(CreateCompatibleDC(nullptr)), pictureDc(CreateCompatibleDC(nullptr));
    if (!box || !bits || !picture) return out;
    {
        win32::Selection target(boxDc.get(), box.get());
        win32::Selection source(pictureDc.get(), picture.bitmap.get());
        win32::StretchModeScope mode(boxDc.get(), HALFTONE);
        SetBrushOrgEx(boxDc.get(), 0, 0, nullptr);
        StretchBlt(boxDc.get(), 0, 0, kBoxWidth, kBoxHeight, pictureDc.get(), 0, 0, picture.width,
                   picture.height, SRCCOPY);
        GdiFlush();
    }
    out.ms = msSince(start);
    const auto* bgrx = static_cast<const std::uint8_t*>(bits);
    for (int i = 0; i < kBoxWidth * kBoxHeight; ++i)
        out.rgb.insert(out.rgb.end(), {bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]});
    return out;
}

// The box now: the area average straight from the picture bytes.
Rendering areaAveraged(std::span<const std::uint8_t> bytes) {
    Rendering out;
    const auto start = Clock::now();
    std::optional<Image> image = decodePictureWithin(bytes, kBoxWidth, kBoxHeight, 0, 0, 0);
    out.ms = msSince(start);
    if (!image || image->width != kBoxWidth || image->height != kBoxHeight) return {};
    for (std::size_t i = 0; i < image->rgba.size(); i += 4)
        out.rgb.insert(out.rgb.end(), {image->rgba[i], image->rgba[i + 1], image->rgba[i + 2]});
    return out;
}

void writeBmp(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    PictureBytes picture = makePictureBytes(kBoxWidth, kBoxHeight);
    for (int y = 0; y < kBoxHeight; ++y)
        for (int x = 0; x < kBoxWidth; ++x) {
            std::uint8_t* out = pictureRows(picture).data() + bmpStride(kBoxWidth) * (kBoxHeight - 1 - y) + x * 3;
            const std::uint8_t* in = rgb.data() + (static_cast<std::size_t>(y) * kBoxWidth + x) * 3;
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
        }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(picture.data(), 1, picture.size(), f);
        std::fclose(f);
    }
}

void compare(const char* name, std::span<const std::uint8_t> bytes, const char* folder) {
    // The better of three runs of each, for the times.
    Rendering before = stretchedWithHalftone(bytes), after = areaAveraged(bytes);
    for (int i = 0; i < 2; ++i) {
        before.ms = std::min(before.ms, stretchedWithHalftone(bytes).ms);
        after.ms = std::min(after.ms, areaAveraged(bytes).ms);
    }
    if (before.rgb.size() != after.rgb.size() || after.rgb.empty()) {
        std::printf("%-28s cannot be compared\n", name);
        return;
    }
    double sum[3] = {0, 0, 0};
    int largest = 0;
    std::size_t beyond4 = 0, beyond16 = 0;
    for (std::size_t p = 0; p < after.rgb.size() / 3; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(before.rgb[3 * p + c]) - int(after.rgb[3 * p + c]));
            sum[c] += d;
            worst = std::max(worst, d);
        }
        largest = std::max(largest, worst);
        beyond4 += worst > 4;
        beyond16 += worst > 16;
    }
    const double pixels = static_cast<double>(after.rgb.size() / 3);
    const std::optional<Image> whole = decodePicture(bytes);
    const int width = whole ? whole->width : 0, height = whole ? whole->height : 0;
    std::printf("%-28s %5d x %-5d %6.3f %6.3f %6.3f %7d %8.2f%% %8.2f%% %9.2f %9.2f\n", name, width, height,
                sum[0] / pixels, sum[1] / pixels, sum[2] / pixels, largest, 100.0 * beyond4 / pixels,
                100.0 * beyond16 / pixels, before.ms, after.ms);
    if (folder) {
        writeBmp(std::string(folder) + "/" + name + "-halftone.bmp", before.rgb);
        writeBmp(std::string(folder) + "/" + name + "-averaged.bmp", after.rgb);
    }
}

// A window of text, as screens mostly show: an edit control full of lines.
HWND textWindow(int left, int top, int width, int height) {
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, L"EDIT", L"", WS_POPUP | WS_BORDER | ES_MULTILINE,
                                        left, top, width, height, nullptr, nullptr, nullptr, nullptr);
    std::wstring text;
    for (int i = 0; i < 80; ++i)
        text += L"第 " + std::to_wstring(i + 1) +
                L" 行: The quick brown fox jumps over the lazy dog 0123456789 墨鸢截图工具 ({[ ]}) "
                L"preview, marker, selection; 截图 存储路径 保存\r\n";
    SetWindowTextW(window, text.c_str());
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return window;
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : nullptr;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);

    ProgramState state;
    win32::Win32FormRuntime runtime;
    runtime.startRuntime(mainForm(state));
    runtime.loadStartWindow(kMainWindowId);
    pumpMessages();
    const HWND text = textWindow(w / 20, h / 20, w * 2 / 5, h * 3 / 5);
    pumpMessages();
    Sleep(200);
    pumpMessages();

    const HWND main = reinterpret_cast<HWND>(runtime.windowHandle(kWindow));
    const PictureBytes screen = gdi::snapshotScreen();
    const PictureBytes window = gdi::snapshotWindowArea(main);
    const PictureBytes textArea = gdi::snapshotWindowArea(text);
    DestroyWindow(text);

    std::printf("screen %d x %d; the box %d x %d\n", w, h, kBoxWidth, kBoxHeight);
    std::printf("%-28s %-13s %6s %6s %6s %7s %9s %9s %9s %9s\n", "picture", "size", "|dR|", "|dG|", "|dB|",
                "largest", ">4 px", ">16 px", "before ms", "now ms");
    compare("banner", bannerPng(), folder);
    compare("main-window", window, folder);
    compare("text-window", textArea, folder);
    compare("whole-screen", screen, folder);
    return 0;
}
