// What the main window's picture box shows of a picture larger than itself: on the screen,
// pixel for pixel the area average of the picture blended over the box's black.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "runtime/win32/gdi_snapshot.h"
#include "pictures/picture_bytes.h"
#include "forms/banner_png.h"
#include "pictures/picture_decode.h"
#include "tests/support/area_average_reference.h"
#include "tests/win/main_form_fixture.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;

class PictureBoxPreviewTest : public testing_support::MainFormTest {
protected:
    // The box's pixels on the screen against the area average of the picture, blended over
    // black, at the box's size: the largest difference of any channel.
    int largestDifference(std::span<const std::uint8_t> picture) {
        std::optional<Image> full = decodePicture(picture);
        if (!full) {
            ADD_FAILURE() << "the picture does not decode";
            return 256;
        }
        blendOver(*full, 0, 0, 0);
        const Image expected = test::areaAverageReference(*full, 400, 272);

        const PictureBytes shown = gdi::snapshotWindowArea(control(图片框1));
        if (shown.size() != pictureBytesSize(400, 272)) {
            ADD_FAILURE() << "the box is not 400 x 272";
            return 256;
        }
        // The window's frame may hide the box's last rows: only what the client area shows
        // of the box is compared.
        RECT box{}, client{};
        GetWindowRect(control(图片框1), &box);
        GetClientRect(window_, &client);
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const int rows = std::min<int>(272, client.bottom - box.top);
        const int columns = std::min<int>(400, client.right - box.left);
        EXPECT_GE(rows, 260);
        EXPECT_EQ(columns, 400);
        int largest = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::uint8_t* bgr = shown.data() + kBmpPixelOffset + bmpStride(400) * (271 - y) + x * 3;
                const std::uint8_t* rgba = expected.rgba.data() + (static_cast<std::size_t>(y) * 400 + x) * 4;
                for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(bgr[2 - c] - rgba[c]));
            }
        return largest;
    }
};

TEST_F(PictureBoxPreviewTest, ShowsTheTranslucentBannerAreaAveragedOverBlack) {
    EXPECT_EQ(largestDifference(bannerPng()), 0);
}

TEST_F(PictureBoxPreviewTest, ShowsACapturedScreenAreaAreaAveraged) {
    // The screen with the main window on it: text, buttons, the banner and the desktop.
    const PictureBytes screen = gdi::snapshotScreen();
    ASSERT_FALSE(screen.empty());
    runtime_->setBytesProperty(图片框1, Property::Picture, screen);
    pumpMessages();
    EXPECT_EQ(largestDifference(screen), 0);

    // A captured area only a little larger than the box: nearly every box pixel mixes four
    // pixels of it in unequal parts.
    RECT area{};
    GetWindowRect(window_, &area);
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, area.left + 20, area.top + 10, 431,
                                       289, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    const PictureBytes part = gdi::snapshotWindowArea(probe);
    DestroyWindow(probe);
    ASSERT_EQ(part.size(), pictureBytesSize(431, 289));
    runtime_->setBytesProperty(图片框1, Property::Picture, part);
    pumpMessages();
    EXPECT_EQ(largestDifference(part), 0);
}

} // namespace
} // namespace moyuan
