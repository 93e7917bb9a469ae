// 32-bit Windows calls a window procedure on whatever 4-byte aligned stack it has. The preview
// of a large area (the area average's SSE kernels) and a drag's move through the capture
// surface's window procedure must work there too, not only on the 16-byte aligned stack that
// Wine keeps.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "capture/capture_mode.h"
#include "capture/region_selection.h"
#include "state/control_ids.h"
#include "pictures/picture_bytes.h"
#include "pictures/picture_decode.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/misaligned_stack.h"

namespace moyuan {
namespace {

using testing_support::callWithStackOffBy;
using testing_support::MisalignedCall;
using testing_support::pumpMessages;

constexpr unsigned kOffsets[] = {0, 4, 8, 12};

std::string describe(const MisalignedCall& call) {
    char text[96];
    std::snprintf(text, sizeof text, "faulted with code %#lx at %#lx", static_cast<unsigned long>(call.faultCode),
                  static_cast<unsigned long>(call.faultAddress));
    return text;
}

// A screen-sized picture with something in every pixel, so the average has work everywhere.
PictureBytes screenSizedPicture() {
    PictureBytes picture = makePictureBytes(1920, 1080);
    const std::span<std::uint8_t> rows = pictureRows(picture);
    const std::size_t stride = static_cast<std::size_t>(bmpStride(1920));
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            std::uint8_t* p = rows.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(x ^ y);
            p[2] = static_cast<std::uint8_t>(y * 3);
        }
    return picture;
}

struct PreviewCall {
    const PictureBytes* picture;
    std::optional<Image> shown;
};

void previewIntoTheBox(void* context) {
    auto& call = *static_cast<PreviewCall*>(context);
    call.shown = decodePictureWithin(*call.picture, 400, 272, 0, 0, 0);
}

TEST(StackAlignment, APreviewOfALargePictureWorksOnEveryStackWindowsGives) {
    const PictureBytes picture = screenSizedPicture();
    const std::optional<Image> expected = decodePictureWithin(picture, 400, 272, 0, 0, 0);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->width, 400);
    for (unsigned offset : kOffsets) {
        SCOPED_TRACE(testing::Message() << "stack off by " << offset << " bytes");
        PreviewCall call{&picture, std::nullopt};
        const MisalignedCall result = callWithStackOffBy(offset, previewIntoTheBox, &call);
        ASSERT_TRUE(result.returned) << describe(result);
        ASSERT_TRUE(call.shown);
        EXPECT_EQ(call.shown->width, expected->width);
        EXPECT_EQ(call.shown->height, expected->height);
        EXPECT_TRUE(call.shown->rgba == expected->rgba) << "the preview differs from the one made on an aligned stack";
    }
}

class StackAlignmentDrag : public testing_support::MainFormTest {};

struct WindowProcedureCall {
    WNDPROC procedure;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void callWindowProcedure(void* context) {
    const auto& call = *static_cast<const WindowProcedureCall*>(context);
    call.procedure(call.window, call.message, call.wParam, call.lParam);
}

TEST_F(StackAlignmentDrag, AMoveThroughTheSurfacesWindowProcedureWorksOnEveryStackWindowsGives) {
    // The move comes to the capture surface's window procedure as Windows delivers it; the
    // area is larger than the picture box, so the preview averages it down.
    enterCaptureMode(*runtime_, state_);
    pumpMessages();
    const HWND surface = control(画板1);
    const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(surface, GWLP_WNDPROC));
    ASSERT_NE(procedure, nullptr);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN), screenWidth = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_GT(screenWidth - 40, 400);
    for (unsigned offset : kOffsets) {
        SCOPED_TRACE(testing::Message() << "stack off by " << offset << " bytes");
        startDrag(state_, {10, 10, 0});
        const int x = screenWidth - 20 - static_cast<int>(offset), y = screenHeight - 20;
        WindowProcedureCall call{procedure, surface, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)};
        state_.capturedPicture.clear();
        const MisalignedCall result = callWithStackOffBy(offset, callWindowProcedure, &call);
        ASSERT_TRUE(result.returned) << describe(result);
        // The marker lies just inside the outline from (10, 10) to (x, y).
        ASSERT_EQ(state_.capturedPicture.size(), pictureBytesSize(x - 12, y - 12));
        pumpMessages();
    }
    leaveCaptureMode(*runtime_, state_);
    pumpMessages();
}

} // namespace
} // namespace moyuan
